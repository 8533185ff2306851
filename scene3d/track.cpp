// Keyframer tracks: tangents and evaluation of position (Hermite with TCB
// tangents) and rotation (squad with optional extra spins) tracks. Keys
// at equal frames are allowed: every interval ratio that would divide by a
// zero span falls back to the equal-spacing value.
#include "track.h"

#include <cmath>

// Used by eval_Rotation to remove whole turns from the angle change between two keys.
static const double kTwoPi = 6.283185307179586;
// In spline_QuatTangents, an angle change up to this value takes the log of the quaternion
// difference, and a larger change takes axis_Log of the key's axis instead.
static const double kTwoPiLess = 6.283184307179586;   // 2 pi - 0.000001
// ln_Diff uses this as the angle when the dot product is exactly 0, and axis_Log uses it to scale
// the axis.
static const double kHalfPi = 1.5707964;              // pi / 2 in single precision

// All blending is done in double; keys are read from floats and stored back as floats.
struct Quat {
    double w, x, y, z;
};

// Reads four consecutive floats in the order w, x, y, z.
static Quat quat_Of(const float* q)
{
    return {q[0], q[1], q[2], q[3]};
}

static void quat_Store(const Quat& q, float* out)
{
    out[0] = (float)q.w;
    out[1] = (float)q.x;
    out[2] = (float)q.y;
    out[3] = (float)q.z;
}

// Product a·b; it is not commutative, so chain_Rotations depends on the order previous·current.
static Quat quat_Mul(const Quat& a, const Quat& b)
{
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z, a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x};
}

static double quat_Dot(const Quat& a, const Quat& b)
{
    return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
}

// Writes a 3 x 3 rotation into m[0..8], scaled by 2/len so a non-unit quaternion still gives a
// rotation; the zero quaternion gives s = 1 and therefore the identity.
void quat_ToMatrix(float w, float x, float y, float z, float* m)
{
    double W = w, X = x, Y = y, Z = z;
    double len = W * W + X * X + Y * Y + Z * Z;
    double s = len == 0 ? 1 : 2 / len;
    m[0] = (float)(1 - s * (Y * Y + Z * Z));
    m[1] = (float)(s * (X * Y + W * Z));
    m[2] = (float)(s * (X * Z - W * Y));
    m[3] = (float)(s * (X * Y - W * Z));
    m[4] = (float)(1 - s * (X * X + Z * Z));
    m[5] = (float)(s * (Y * Z + W * X));
    m[6] = (float)(s * (X * Z + W * Y));
    m[7] = (float)(s * (Y * Z - W * X));
    m[8] = (float)(1 - s * (X * X + Y * Y));
}

// Log of p⁻¹q: the inverse is the conjugate over |p|², with inv = 1 for a zero p. The result is a
// pure quaternion whose vector part is scaled to length theta; when s is 0 the vector part is
// zero.
static Quat ln_Diff(const Quat& p, const Quat& q)
{
    double m = quat_Dot(p, p);
    double inv = m == 0 ? 1 : 1 / m;
    Quat r = quat_Mul({p.w * inv, -p.x * inv, -p.y * inv, -p.z * inv}, q);
    double s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    double c = quat_Dot(p, q);
    double theta = c == 0 ? kHalfPi : std::atan(s / c);
    double f = s == 0 ? theta : theta / s;
    return {0, r.x * f, r.y * f, r.z * f};
}

void quat_LnDiff(const float* p, const float* q, float* out)
{
    quat_Store(ln_Diff(quat_Of(p), quat_Of(q)), out);
}

// Spherical blend of p and q; `correct` takes the shorter arc by flipping q
// when the two lie in opposite half-spaces.
static Quat slerp(const Quat& p, const Quat& q, double t, double spin, bool correct)
{
    // A dot product below 0 with correct set flips q's weight through sign, which gives the
    // shorter arc.
    double c = quat_Dot(p, q), sign = 1, k0, k1;
    if (correct && c < 0) {
        c = -c;
        sign = -1;
    }
    // Nearly parallel quaternions blend linearly, because sin(theta) would be close to 0. A NaN
    // dot product also lands here when correct is set, since the test is negated.
    bool linear = correct ? !(1 - c >= 0.000001) : 1 - std::fabs(c) < 0.000001;
    if (linear) {
        k0 = 1 - t;
        k1 = t;
    } else {
        // Each unit of spin adds pi to the swept angle. For example, spin 1 with theta 0.3 sweeps
        // 0.3 + pi over t = 0..1.
        double theta = std::acos(c), phi = (theta + M_PI * spin) * t;
        k0 = std::sin(theta - phi) / std::sin(theta);
        k1 = std::sin(phi) / std::sin(theta);
    }
    k1 *= sign;
    return {k0 * p.w + k1 * q.w, k0 * p.x + k1 * q.x, k0 * p.y + k1 * q.y, k0 * p.z + k1 * q.z};
}

void quat_Slerp(const float* p, const float* q, float* out, float t, float spin)
{
    quat_Store(slerp(quat_Of(p), quat_Of(q), t, spin, true), out);
}

// a / b, or `same` when b is 0 (keys at equal frames).
static double ratio(double a, double b, double same)
{
    return b == 0 ? same : a / b;
}

// When keys wrap past the end of a looped track, later frames are shifted by lastFrame so the
// spans stay positive. For example, prev 90, key 0, next 10 with last 100 gives t1 = 100 and t2 =
// 110, so fin = 10/20 = 0.5.
void spline_TCB(TrackKey* prev, TrackKey* key, TrackKey* next, float lastFrame)
{
    double t0 = prev->frame, t1 = key->frame, t2 = next->frame;
    if (t0 > t1) {
        t1 += lastFrame;
        t2 += lastFrame;
    } else if (t1 > t2) {
        t2 += lastFrame;
    }
    double T = key->tension, C = key->continuity, B = key->bias;
    double fin = ratio(t1 - t0, t2 - t0, 0.5), fout = ratio(t2 - t1, t2 - t0, 0.5);
    double ia = (1 - T) * (1 - C) * (1 + B), ib = (1 - T) * (1 + C) * (1 - B);
    double oa = (1 - T) * (1 + C) * (1 + B), ob = (1 - T) * (1 - C) * (1 - B);
    // The code relies on x, y, z and the in/out components being consecutive floats, so they are
    // indexed from the first field.
    const float* P = &key->x;
    const float* Pp = &prev->x;
    const float* Pn = &next->x;
    for (int i = 0; i < 3; i++) {
        double d0 = (double)P[i] - Pp[i], d1 = (double)Pn[i] - P[i];
        (&key->inx)[i] = (float)(fin * (ia * d0 + ib * d1));
        (&key->outx)[i] = (float)(fout * (oa * d0 + ob * d1));
    }
}

// The tangent at an end key of an open track, per component, from the end
// key towards its two neighbours: (1 - T) * (1.5 * (P1 - P0) - (P2 - P0) * w).
// The last key's in-tangent runs into the key, the other way: sign -1.
static void end_Tangent(float* out, const TrackKey* from, const TrackKey* near, const TrackKey* far, double tension,
                        double w, double sign)
{
    // For example, frames 0, 10, 20 at positions 0, 10, 20 with T = 0 give w = 0.25 and a tangent
    // of 1.5·10 − 0.25·20 = 10, the slope of the straight line.
    for (int i = 0; i < 3; i++) {
        double d1 = (double)(&near->x)[i] - (&from->x)[i], d2 = (double)(&far->x)[i] - (&from->x)[i];
        out[i] = (float)(sign * (1 - tension) * (1.5 * d1 - d2 * w));
    }
}

void spline_StartTangent(TrackKey* k0, TrackKey* k1, TrackKey* k2)
{
    // w is the first span over twice the whole span, and 0.25 when all three keys share a frame.
    double w = ratio((double)k1->frame - k0->frame, 2 * ((double)k2->frame - k0->frame), 0.25);
    end_Tangent(&k0->outx, k0, k1, k2, k0->tension, w, 1);
}

void spline_EndTangent(TrackKey* a, TrackKey* b, TrackKey* c)
{
    double w = ratio((double)c->frame - b->frame, 2 * ((double)c->frame - a->frame), 0.25);
    end_Tangent(&c->inx, c, b, a, c->tension, w, -1);
}

static Quat key_Quat(const TrackKey* k)
{
    return {k->w, k->x, k->y, k->z};
}

// The neighbour's quaternion, taken as its normalised conjugate when it lies
// in the opposite half-space from q.
static Quat near_Side(const TrackKey* k, const Quat& q)
{
    Quat n = key_Quat(k);
    if (quat_Dot(n, q) >= 0) return n;
    double len = std::sqrt(quat_Dot(n, n));
    if (len == 0) len = 1;
    return {n.w / len, -n.x / len, -n.y / len, -n.z / len};
}

// Used as the log for a change of more than a full turn: the key's axis scaled by pi/2.
static Quat axis_Log(const TrackKey* k)
{
    return {0, k->ax * kHalfPi, k->ay * kHalfPi, k->az * kHalfPi};
}

// The exponential of a pure quaternion; a zero vector gives s = 1 and so the identity (1, 0, 0,
// 0).
static Quat quat_Exp(double x, double y, double z)
{
    double theta = std::sqrt(x * x + y * y + z * z);
    double s = theta <= 0 ? 1 : std::sin(theta) / theta;
    return {std::cos(theta), x * s, y * s, z * s};
}

// gm is the log step from the previous key and gp the step to the next key; at an end key the
// missing one copies the other. The in and out tangents are q times the exponential of a TCB blend
// of the two.
void spline_QuatTangents(TrackKey* prev, TrackKey* key, TrackKey* next)
{
    Quat q = key_Quat(key), gm{}, gp{};
    if (prev)
        gm = std::fabs((double)key->angle - prev->angle) <= kTwoPiLess ? ln_Diff(near_Side(prev, q), q)
                                                                       : axis_Log(key);
    if (next)
        gp = std::fabs((double)next->angle - key->angle) <= kTwoPiLess ? ln_Diff(q, near_Side(next, q))
                                                                       : axis_Log(next);
    if (!prev) gm = gp;
    if (!next) gp = gm;
    double T = key->tension, C = key->continuity, B = key->bias, a = 1, b = 1;
    if (prev && next) {
        // a and b are each interval measured against half the whole span, so equal spacing gives
        // 1. For example, frames 0, 10, 30 give a = 10/15 and b = 20/15; continuity then pulls
        // both toward 1.
        double h = ((double)next->frame - prev->frame) * 0.5;
        a = ratio((double)key->frame - prev->frame, h, 1);
        b = ratio((double)next->frame - key->frame, h, 1);
        double c = std::fabs(C);
        a = a + c - c * a;
        b = b + c - c * b;
    }
    double g = (1 - T) * 0.5;
    double P0 = 1 - g * (1 - C) * (1 + B) * a, P1 = g * (1 - C) * (1 - B) * b - 1;
    double P2 = -g * (1 + C) * (1 - B) * a, P3 = g * (1 + C) * (1 + B) * b;
    Quat in = quat_Mul(q, quat_Exp((P1 * gp.x + P3 * gm.x) / 2, (P1 * gp.y + P3 * gm.y) / 2,
                                   (P1 * gp.z + P3 * gm.z) / 2));
    Quat out = quat_Mul(q, quat_Exp((P0 * gm.x + P2 * gp.x) / 2, (P0 * gm.y + P2 * gp.y) / 2,
                                    (P0 * gm.z + P2 * gp.z) / 2));
    quat_Store(in, &key->inw);
    quat_Store(out, &key->outw);
}

// Makes every rotation key absolute: the reader stores each relative to the
// one before. The angle and axis fields, read as a quaternion, are chained
// the same way.
static void chain_Rotations(Track3DS* t)
{
    for (int i = 1; i < t->count; i++) {
        TrackKey* p = &t->keys[i - 1];
        TrackKey* k = &t->keys[i];
        quat_Store(quat_Mul(key_Quat(p), key_Quat(k)), &k->w);
        quat_Store(quat_Mul({p->angle, p->ax, p->ay, p->az}, {k->angle, k->ax, k->ay, k->az}), &k->angle);
    }
}

// One key or none needs no tangents. Two position keys take their difference scaled by (1 − T).
// Longer tracks give inner keys TCB tangents; the ends get open-end tangents, or on a looped track
// use keys n−2 and 1 as neighbours.
void spline_Prepare(Track3DS* t, int kind)
{
    int n = t->count;
    TrackKey* k = t->keys;
    if (n <= 1) return;
    if (kind == TRACK_POSITION) {
        if (n == 2) {
            for (int i = 0; i < 3; i++) {
                double d = (double)(&k[1].x)[i] - (&k[0].x)[i];
                (&k[0].outx)[i] = (float)(d * (1 - k[0].tension));
                (&k[1].inx)[i] = (float)(d * (1 - k[1].tension));
            }
            return;
        }
        float last = k[n - 1].frame;
        for (int i = 1; i <= n - 2; i++) spline_TCB(&k[i - 1], &k[i], &k[i + 1], last);
        if (!t->loop && !t->loop2) {
            spline_StartTangent(&k[0], &k[1], &k[2]);
            spline_EndTangent(&k[n - 3], &k[n - 2], &k[n - 1]);
        } else {
            spline_TCB(&k[n - 2], &k[0], &k[1], last);
            spline_TCB(&k[n - 2], &k[n - 1], &k[1], last);
        }
        return;
    }
    // Three or more rotation keys are chained to absolute values before their inner tangents are
    // computed.
    if (n >= 3) {
        chain_Rotations(t);
        for (int i = 1; i <= n - 2; i++) spline_QuatTangents(&k[i - 1], &k[i], &k[i + 1]);
    }
    spline_QuatTangents(nullptr, &k[0], &k[1]);
    spline_QuatTangents(&k[0], &k[n - 1], nullptr);
}

// A held key: a rotation matrix when rot is given, otherwise the position.
static void key_Result(const TrackKey* k, float* x, float* y, float* z, float* rot)
{
    if (rot) {
        quat_ToMatrix(k->w, k->x, k->y, k->z, rot);
    } else {
        *x = k->x;
        *y = k->y;
        *z = k->z;
    }
}

static void eval_Rotation(const TrackKey* a, const TrackKey* b, double u, float* rot)
{
    double d = (double)b->angle - a->angle;
    // Whole turns truncated toward zero (the factor is 1/2π). For example, d = 7 gives 1 spin and
    // a remainder of 0.717, which takes the short way.
    double spins = (float)(d > 0 ? std::floor(d * 0.15915494309189535) : std::ceil(d * 0.15915494309189535));
    double r = d - spins * kTwoPi;
    bool shortWay = std::fabs(r) <= M_PI;
    Quat A = slerp(key_Quat(a), key_Quat(b), u, spins, shortWay);
    Quat Bq = slerp({a->outw, a->outx, a->outy, a->outz}, {b->inw, b->inx, b->iny, b->inz}, u, spins, shortWay);
    // Squad: the key slerp and the tangent slerp are blended by 2u(1 − u), which is 0 at both
    // keys.
    Quat Q = slerp(A, Bq, 2 * u * (1 - u), 0, shortWay);
    quat_ToMatrix((float)Q.w, (float)Q.x, (float)Q.y, (float)Q.z, rot);
}

void spline_Eval(Track3DS* t, float frame, float* x, float* y, float* z, float* rot)
{
    int n = t->count;
    const TrackKey* k = t->keys;
    // No keys gives the origin, or the identity rotation through w = 1.
    if (n == 0) {   // the origin, or no rotation
        TrackKey rest{};
        rest.w = 1;
        return key_Result(&rest, x, y, z, rot);
    }
    if (n < 2) return key_Result(&k[0], x, y, z, rot);
    float first = k[0].frame, last = k[n - 1].frame;
    // Wraps the frame into the key range, for example first 0, last 100, frame 250 gives 50. A
    // negative frame stays below first and clamps to the first key.
    if (t->loop || t->loop2) frame = (float)(std::fmod((double)frame, (double)(last - first)) + first);
    // Written as a negation so that a NaN frame also clamps to the first key.
    if (!(frame >= first)) return key_Result(&k[0], x, y, z, rot);
    if (frame > last) return key_Result(&k[n - 1], x, y, z, rot);
    int i = 0;
    while (i < n - 2 && !(frame <= k[i + 1].frame)) i++;
    // u runs from 0 to 1 across the segment, and is 0 when both keys share a frame.
    double u = ratio((double)frame - k[i].frame, (double)k[i + 1].frame - k[i].frame, 0);
    if (rot) return eval_Rotation(&k[i], &k[i + 1], u, rot);
    double u2 = u * u, u3 = u2 * u;
    // Cubic Hermite weights for the two positions, the out-tangent and the in-tangent.
    double h1 = 2 * u3 - 3 * u2 + 1, h2 = -2 * u3 + 3 * u2, h3 = u3 - 2 * u2 + u, h4 = u3 - u2;
    float* out[3] = {x, y, z};
    for (int c = 0; c < 3; c++)
        *out[c] = (float)(h1 * (&k[i].x)[c] + h2 * (&k[i + 1].x)[c] + h3 * (&k[i].outx)[c] +
                          h4 * (&k[i + 1].inx)[c]);
}
