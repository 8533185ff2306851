// Keyframer tracks: Hermite position tracks with TCB tangents, looping,
// quaternion slerp, logarithm and squad rotation tracks with extra spins.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "track.h"

namespace {

struct TrackOf {
    std::vector<TrackKey> keys;
    Track3DS t{};
    TrackOf(std::vector<TrackKey> k, int loop) : keys(std::move(k))
    {
        t.keys = keys.data();
        t.count = (int)keys.size();
        t.loop = t.loop2 = loop;
    }
};

TrackKey pos_Key(float frame, float x, float y = 0, float z = 0)
{
    TrackKey k{};
    k.frame = frame;
    k.x = x, k.y = y, k.z = z;
    return k;
}

TrackKey rot_Key(float frame, float angle, float ax, float ay, float az)
{
    TrackKey k{};
    k.frame = frame;
    k.angle = angle;
    k.ax = ax, k.ay = ay, k.az = az;
    k.w = std::cos(angle / 2);
    k.x = ax * std::sin(angle / 2), k.y = ay * std::sin(angle / 2), k.z = az * std::sin(angle / 2);
    return k;
}

float eval_X(Track3DS* t, float frame)
{
    float x, y, z;
    spline_Eval(t, frame, &x, &y, &z, nullptr);
    return x;
}

TEST(Track3DS, TwoPositionKeysMoveInAStraightLine)
{
    TrackOf tr({pos_Key(0, 0), pos_Key(10, 10)}, 0);
    spline_Prepare(&tr.t, TRACK_POSITION);
    EXPECT_FLOAT_EQ(eval_X(&tr.t, 5), 5);
    EXPECT_FLOAT_EQ(eval_X(&tr.t, 2.5f), 2.5f);
}

// Looping keys at 0 and 100: 110 wraps to 10; 100 wraps to 0 (key 0); a
// negative frame stays negative and gives key 0.
TEST(Track3DS, LoopingWrapsByTheKeySpan)
{
    TrackOf tr({pos_Key(0, 0), pos_Key(100, 100)}, 1);
    spline_Prepare(&tr.t, TRACK_POSITION);
    EXPECT_FLOAT_EQ(eval_X(&tr.t, 110), 10);
    EXPECT_FLOAT_EQ(eval_X(&tr.t, 100), 0);
    EXPECT_FLOAT_EQ(eval_X(&tr.t, -10), 0);
    TrackOf open({pos_Key(0, 0), pos_Key(100, 100)}, 0);
    spline_Prepare(&open.t, TRACK_POSITION);
    EXPECT_FLOAT_EQ(eval_X(&open.t, 100), 100);   // the last frame is interpolated
    EXPECT_FLOAT_EQ(eval_X(&open.t, 150), 100);   // past it: the last key
}

// TCB 0: Catmull-Rom. Equal spacing: in = out = (P2 - P0) / 2. Unequal
// (frames 0, 10, 30): in = 10/30 * (D0 + D1), out = 20/30 * (D0 + D1).
TEST(Track3DS, CatmullRomTangents)
{
    struct Case {
        float t1, t2, in, out;
    } cases[] = {
        {10, 20, 20, 20},
        {10, 30, 40.0f / 3, 80.0f / 3},
    };
    for (const Case& c : cases) {
        TrackOf tr({pos_Key(0, 0), pos_Key(c.t1, 10), pos_Key(c.t2, 40), pos_Key(c.t2 + 10, 0)}, 1);
        spline_Prepare(&tr.t, TRACK_POSITION);
        EXPECT_FLOAT_EQ(tr.keys[1].inx, c.in) << c.t2;
        EXPECT_FLOAT_EQ(tr.keys[1].outx, c.out) << c.t2;
    }
}

// A looping track's first and last keys take their neighbours across the
// seam: keys x = 0, 10, 30, 0 at frames 0, 10, 20, 30. The first key sees
// key 2 before it (frame 20 - 30) and key 1 after it; the last key sees key 2
// before it and key 1 after it (frame 10 + 30). Both intervals are 10 of 20,
// so in = out = (D0 + D1) / 2 = (-30 + 10) / 2 = -10 at both ends.
TEST(Track3DS, LoopedEndKeysTakeTheirNeighboursAcrossTheSeam)
{
    TrackOf tr({pos_Key(0, 0), pos_Key(10, 10), pos_Key(20, 30), pos_Key(30, 0)}, 1);
    spline_Prepare(&tr.t, TRACK_POSITION);
    for (int k : {0, 3}) {
        EXPECT_FLOAT_EQ(tr.keys[k].inx, -10) << "key " << k;
        EXPECT_FLOAT_EQ(tr.keys[k].outx, -10) << "key " << k;
    }
}

TrackKey tcb_Key(float frame, float x, float y, float T, float C, float B)
{
    TrackKey k = pos_Key(frame, x, y);
    k.tension = T, k.continuity = C, k.bias = B;
    return k;
}

// Tension 0.5, continuity 0.25, bias -0.5 on the middle key: the four
// weights (1-T)(1-C)(1+B) = 0.1875, (1-T)(1+C)(1-B) = 0.9375 for the
// in-tangent and (1-T)(1+C)(1+B) = 0.3125, (1-T)(1-C)(1-B) = 0.5625 for the
// out-tangent. Frames 0, 10, 30 with x 0, 10, 40 and y 0, 4, 4:
// in = 10/30 (0.1875 D0 + 0.9375 D1), out = 20/30 (0.3125 D0 + 0.5625 D1).
// Across the loop seam (last frame 30) the later frames move on by 30:
// prev 20, key 0 -> 30, next 5 -> 35 gives in 10/15 and out 5/15 of
// (0.1875 * -6 + 0.9375 * 2) = 0.75 and (0.3125 * -6 + 0.5625 * 2) = -0.75;
// prev 15, key 30, next 10 -> 40 gives 15/25 and 10/25 of them.
TEST(Track3DS, TCBTangentsWithTensionContinuityAndBias)
{
    const float T = 0.5f, C = 0.25f, B = -0.5f;
    struct Case {
        const char* what;
        TrackKey prev, key, next;
        float inx, outx, iny, outy;
    } cases[] = {
        {"unequal spacing", pos_Key(0, 0, 0), tcb_Key(10, 10, 4, T, C, B), pos_Key(30, 40, 4), 10, 40.0f / 3, 0.25f,
         5.0f / 6},
        {"first key across the seam", pos_Key(20, 6), tcb_Key(0, 0, 0, T, C, B), pos_Key(5, 2), 0.5f, -0.25f, 0, 0},
        {"last key across the seam", pos_Key(15, 6), tcb_Key(30, 0, 0, T, C, B), pos_Key(10, 2), 0.45f, -0.3f, 0, 0},
    };
    for (Case& c : cases) {
        spline_TCB(&c.prev, &c.key, &c.next, 30);
        EXPECT_FLOAT_EQ(c.key.inx, c.inx) << c.what;
        EXPECT_FLOAT_EQ(c.key.outx, c.outx) << c.what;
        EXPECT_FLOAT_EQ(c.key.iny, c.iny) << c.what;
        EXPECT_FLOAT_EQ(c.key.outy, c.outy) << c.what;
    }
}

// An open track, frames 0, 2, 3 with x 0, 4, 10 (y = -2x), tension 0.5 on
// the first key and 0.25 on the last:
// start out = 0.5 * (1.5 * (4 - 0) - (10 - 0) * 2 / (2 * 3)) = 4/3;
// end in = 0.75 * (1.5 * (10 - 4) - (10 - 0) * 1 / (2 * 3)) = 5.5.
// The middle key's Catmull-Rom tangents: in = 2/3 * 10, out = 1/3 * 10.
// Frame 1 (u = 1/2 of 0..2): 4/2 + (4/3 - 20/3) / 8 = 4/3; frame 2.5:
// (4 + 10)/2 + (10/3 - 5.5) / 8 = 7 - 13/48. Keys (0, 0), (1, 1), (2, 2)
// move in a straight line: frame 1.5 gives 1.5.
TEST(Track3DS, OpenTrackEndTangents)
{
    TrackOf tr({tcb_Key(0, 0, 0, 0.5f, 0, 0), pos_Key(2, 4, -8), tcb_Key(3, 10, -20, 0.25f, 0, 0)}, 0);
    spline_Prepare(&tr.t, TRACK_POSITION);
    EXPECT_FLOAT_EQ(tr.keys[0].outx, 4.0f / 3);
    EXPECT_FLOAT_EQ(tr.keys[0].outy, -8.0f / 3);
    EXPECT_FLOAT_EQ(tr.keys[2].inx, 5.5f);
    EXPECT_FLOAT_EQ(tr.keys[2].iny, -11);
    EXPECT_FLOAT_EQ(eval_X(&tr.t, 1), 4.0f / 3);
    EXPECT_FLOAT_EQ(eval_X(&tr.t, 2.5f), 7 - 13.0f / 48);
    TrackOf line({pos_Key(0, 0), pos_Key(1, 1), pos_Key(2, 2)}, 0);
    spline_Prepare(&line.t, TRACK_POSITION);
    EXPECT_FLOAT_EQ(eval_X(&line.t, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(eval_X(&line.t, 1.5f), 1.5f);
}

TEST(Track3DS, KeysAtEqualFramesGiveNumbers)
{
    TrackOf tr({pos_Key(0, 0), pos_Key(0, 5), pos_Key(0, 9)}, 1);
    spline_Prepare(&tr.t, TRACK_POSITION);
    for (float f : {-1.0f, 0.0f, 1.0f}) EXPECT_TRUE(std::isfinite(eval_X(&tr.t, f))) << f;
    TrackOf rot({rot_Key(5, 0, 0, 0, 1), rot_Key(5, 1, 0, 0, 1), rot_Key(5, 2, 0, 0, 1)}, 1);
    spline_Prepare(&rot.t, TRACK_ROTATION);
    float m[9];
    spline_Eval(&rot.t, 5, nullptr, nullptr, nullptr, m);
    for (float v : m) EXPECT_TRUE(std::isfinite(v));
}

TEST(Track3DS, EmptyTrackGivesOriginAndIdentity)
{
    Track3DS t{};
    float x = 1, y = 1, z = 1, m[9];
    spline_Eval(&t, 3, &x, &y, &z, nullptr);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, 0);
    spline_Eval(&t, 3, nullptr, nullptr, nullptr, m);
    EXPECT_EQ(m[0], 1);
    EXPECT_EQ(m[4], 1);
    EXPECT_EQ(m[1], 0);
}

// p . q = 0.9999995 is within 0.000001 of 1: the blend is linear.
TEST(Track3DS, NearEqualSlerpBlendsLinearly)
{
    double a = std::acos(0.9999995);
    float p[4] = {1, 0, 0, 0}, q[4] = {(float)std::cos(a), (float)std::sin(a), 0, 0}, out[4];
    quat_Slerp(p, q, out, 0.25f, 0);
    EXPECT_FLOAT_EQ(out[0], 0.75f * p[0] + 0.25f * q[0]);
    EXPECT_FLOAT_EQ(out[1], 0.25f * q[1]);
}

TEST(Track3DS, SlerpOfQAndMinusQIsQ)
{
    float q[4] = {0.5f, 0.5f, 0.5f, 0.5f}, n[4] = {-0.5f, -0.5f, -0.5f, -0.5f}, out[4];
    quat_Slerp(q, n, out, 0.5f, 0);
    for (int i = 0; i < 4; i++) EXPECT_NEAR(out[i], q[i], 1e-6);
}

// A quarter of the way from identity to a half turn about z: a turn of pi/4.
TEST(Track3DS, SlerpFollowsTheArc)
{
    float p[4] = {1, 0, 0, 0}, q[4] = {0, 0, 0, 1}, out[4];
    quat_Slerp(p, q, out, 0.25f, 0);
    EXPECT_NEAR(out[0], std::cos(M_PI / 8), 1e-6);
    EXPECT_NEAR(out[3], std::sin(M_PI / 8), 1e-6);
}

TEST(Track3DS, LogOfEqualQuaternionsIsZero)
{
    float q[4] = {0.5f, 0.5f, -0.5f, 0.5f}, out[4] = {9, 9, 9, 9};
    quat_LnDiff(q, q, out);
    for (float v : out) EXPECT_NEAR(v, 0, 1e-7);
    // Identity to a turn of 1 radian about x: the log is (0, 0.5, 0, 0).
    float p[4] = {1, 0, 0, 0}, r[4] = {(float)std::cos(0.5), (float)std::sin(0.5), 0, 0};
    quat_LnDiff(p, r, out);
    EXPECT_NEAR(out[1], 0.5, 1e-6);
}

TEST(Track3DS, QuatToMatrixTurnsRowVectors)
{
    float m[9];
    quat_ToMatrix((float)std::cos(M_PI / 4), 0, 0, (float)std::sin(M_PI / 4), m);   // a quarter turn about z
    EXPECT_NEAR(m[0], 0, 1e-6);
    EXPECT_NEAR(m[1], 1, 1e-6);   // (1, 0, 0) becomes (0, 1, 0)
    EXPECT_NEAR(m[3], -1, 1e-6);
    quat_ToMatrix(0, 0, 0, 0, m);   // m = 0: s = 1
    EXPECT_EQ(m[0], 1);
}

// Two keys 2 pi + 1 apart about z: halfway the object has turned pi + 0.5,
// a quarter of the way (2 pi + 1) / 4: the extra spin is kept.
TEST(Track3DS, TwoKeyRotationPastAFullTurnSpins)
{
    float total = 2 * (float)M_PI + 1;
    TrackOf tr({rot_Key(0, 0, 0, 0, 1), rot_Key(100, total, 0, 0, 1)}, 0);
    spline_Prepare(&tr.t, TRACK_ROTATION);
    for (float u : {0.25f, 0.5f}) {
        float m[9];
        spline_Eval(&tr.t, 100 * u, nullptr, nullptr, nullptr, m);
        double turn = total * u;
        EXPECT_NEAR(m[0], std::cos(turn), 1e-5) << u;
        EXPECT_NEAR(m[1], std::sin(turn), 1e-5) << u;
    }
}

// Three keys: each stored relative to the one before, made absolute by
// spline_Prepare (the first key reset as the reader leaves it); at the
// last key the track has turned by the sum.
TEST(Track3DS, RotationKeysAccumulate)
{
    TrackOf tr({rot_Key(0, 0, 0, 0, 0), rot_Key(10, 0.5f, 0, 0, 1), rot_Key(20, 0.25f, 0, 0, 1)}, 0);
    spline_Prepare(&tr.t, TRACK_ROTATION);
    float m[9];
    spline_Eval(&tr.t, 20, nullptr, nullptr, nullptr, m);
    EXPECT_NEAR(m[0], std::cos(0.75), 1e-5);
    EXPECT_NEAR(m[1], std::sin(0.75), 1e-5);
}

// Keys about z at frames 0, 10, 30 with absolute angles 0, 0.6, 1.4: the
// logs are gm = 0.3 and gp = 0.4 along z, and every product stays about z,
// so half-angles add. With T 0.5, C 0.25, B -0.5: a = 10/15 and b = 20/15
// become 0.75 and 1.25 (x + |C| - |C| x); g = 0.25; P0 = 1 - g 0.75 0.5 a
// = 0.9296875, P1 = g 0.75 1.5 b - 1 = -0.6484375, P2 = -g 1.25 1.5 a =
// -0.3515625, P3 = g 1.25 0.5 b = 0.1953125. Xin = (P1 gp + P3 gm)/2 =
// -0.100390625 and Xout = (P0 gm + P2 gp)/2 = 0.069140625 are added to the
// key's half-angle 0.3.
TEST(Track3DS, QuatTangentsWithTensionContinuityAndBias)
{
    TrackKey prev = rot_Key(0, 0, 0, 0, 1), key = rot_Key(10, 0.6f, 0, 0, 1), next = rot_Key(30, 1.4f, 0, 0, 1);
    key.tension = 0.5f, key.continuity = 0.25f, key.bias = -0.5f;
    spline_QuatTangents(&prev, &key, &next);
    double in = 0.3 - 0.100390625, out = 0.3 + 0.069140625;
    EXPECT_NEAR(key.inw, std::cos(in), 1e-6);
    EXPECT_NEAR(key.inz, std::sin(in), 1e-6);
    EXPECT_NEAR(key.outw, std::cos(out), 1e-6);
    EXPECT_NEAR(key.outz, std::sin(out), 1e-6);
    EXPECT_EQ(key.inx, 0);
    EXPECT_EQ(key.outy, 0);
}

// Three identity keys at frames 0, 10, 20; the next key's angle is 2 pi
// less 0.000001 apart or closer: its log is that of the quaternions, 0, and
// the inner quaternions are the identity. Farther (still below 2 pi), the
// next key's axis z times 1.5707964 is its log gp, and with gm = 0 both inner
// quaternions are exp(-gp / 4): a half-angle of -1.5707964 / 4 about z.
TEST(Track3DS, AngleStepsFrom2PiLessAMillionthUseTheAxis)
{
    struct Case {
        float next_angle;
        double half;   // half-angle of the inner quaternions about z
    } cases[] = {
        {6.2831840515f, 0},                // below 6.283184307
        {6.2831850052f, -1.5707964 / 4},   // between that and 2 pi
        {-6.2831850052f, -1.5707964 / 4},  // the size of the step counts
    };
    for (const Case& c : cases) {
        TrackKey prev = rot_Key(0, 0, 0, 0, 1), key = rot_Key(10, 0, 0, 0, 1), next = rot_Key(20, 0, 0, 0, 1);
        next.angle = c.next_angle;
        spline_QuatTangents(&prev, &key, &next);
        EXPECT_NEAR(key.inw, std::cos(c.half), 1e-6) << c.next_angle;
        EXPECT_NEAR(key.inz, std::sin(c.half), 1e-6) << c.next_angle;
        EXPECT_NEAR(key.outw, std::cos(c.half), 1e-6) << c.next_angle;
        EXPECT_NEAR(key.outz, std::sin(c.half), 1e-6) << c.next_angle;
    }
}

// The squad of the rotation track, worked from its definition in double
// precision, for checking tracks whose keys turn about different axes.
struct Q {
    double w, x, y, z;
};

Q mul(Q a, Q b)
{
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z, a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x};
}

Q exp_Of(double x, double y, double z)
{
    double t = std::sqrt(x * x + y * y + z * z);
    return {std::cos(t), x * std::sin(t) / t, y * std::sin(t) / t, z * std::sin(t) / t};
}

// The shorter arc from p to q at t (no keys here lie near each other).
Q slerp_Of(Q p, Q q, double t)
{
    double c = p.w * q.w + p.x * q.x + p.y * q.y + p.z * q.z, sign = c < 0 ? -1 : 1;
    double theta = std::acos(std::fabs(c));
    double k0 = std::sin((1 - t) * theta) / std::sin(theta), k1 = sign * std::sin(t * theta) / std::sin(theta);
    return {k0 * p.w + k1 * q.w, k0 * p.x + k1 * q.x, k0 * p.y + k1 * q.y, k0 * p.z + k1 * q.z};
}

// Keys at frames 0, 10, 20: no turn, a quarter turn about x, then a quarter
// turn about y after it. Absolute: q0 = 1, q1 = qx, q2 = qx qy. The logs at
// key 1 are gm = (pi/4, 0, 0) and gp = (0, pi/4, 0); with TCB 0 and equal
// spacing its inner quaternion is q1 exp((gm - gp)/4), and the end keys'
// inner quaternions are the keys. Between keys i and i+1 at u:
// slerp(slerp(qi, qi+1, u), slerp(out_i, in_i+1, u), 2u(1 - u)).
TEST(Track3DS, ThreeKeysAboutTwoAxes)
{
    const double h = std::sqrt(0.5), e = M_PI / 16;
    TrackOf tr({rot_Key(0, 0, 0, 0, 0), rot_Key(10, (float)M_PI / 2, 1, 0, 0), rot_Key(20, (float)M_PI / 2, 0, 1, 0)},
               1);
    spline_Prepare(&tr.t, TRACK_ROTATION);
    Q q0 = {1, 0, 0, 0}, q1 = {h, h, 0, 0}, q2 = mul(q1, {h, 0, h, 0});
    Q inner = mul(q1, exp_Of(e, -e, 0));
    struct Case {
        float frame;
        Q a, b, ia, ib;
        double u;
    } cases[] = {
        {2.5f, q0, q1, q0, inner, 0.25},
        {17.5f, q1, q2, inner, q2, 0.75},
    };
    for (const Case& c : cases) {
        Q q = slerp_Of(slerp_Of(c.a, c.b, c.u), slerp_Of(c.ia, c.ib, c.u), 2 * c.u * (1 - c.u));
        double n = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, s = 2 / n;
        double want[9] = {1 - s * (q.y * q.y + q.z * q.z), s * (q.x * q.y + q.w * q.z), s * (q.x * q.z - q.w * q.y),
                          s * (q.x * q.y - q.w * q.z),     1 - s * (q.x * q.x + q.z * q.z), s * (q.y * q.z + q.w * q.x),
                          s * (q.x * q.z + q.w * q.y),     s * (q.y * q.z - q.w * q.x), 1 - s * (q.x * q.x + q.y * q.y)};
        float m[9];
        spline_Eval(&tr.t, c.frame, nullptr, nullptr, nullptr, m);
        for (int i = 0; i < 9; i++) EXPECT_NEAR(m[i], want[i], 1e-5) << c.frame << " element " << i;
    }
}

// Two keys about z whose angles differ by 2 pi + 1 either way. The extra
// spins are d / 2 pi rounded toward zero. d = 2 pi + 1: one spin, the
// remaining turn 1 goes the short way, and at u the object has turned
// (2 pi + 1) u. d = -(2 pi + 1): minus one spin, remaining turn -1: the key
// is the half-angle -pi - 0.5, flipped to the short side at 0.5, and the arc
// runs for (0.5 - pi) u: a turn of (2 pi - 1) u the other way. Rounding
// away from zero would turn (-6 pi + 1) u and -(2 pi + 1) u: different
// matrices at u = 0.1 and u = 0.25.
TEST(Track3DS, ExtraSpinsAreRoundedTowardZero)
{
    const float full = 2 * (float)M_PI + 1;
    struct Case {
        float angle, u;
        double turn;
    } cases[] = {
        {full, 0.1f, (2 * M_PI + 1) * 0.1},
        {-full, 0.25f, (2 * M_PI - 1) * 0.25},
    };
    for (const Case& c : cases) {
        TrackOf tr({rot_Key(0, 0, 0, 0, 1), rot_Key(100, c.angle, 0, 0, 1)}, 0);
        spline_Prepare(&tr.t, TRACK_ROTATION);
        float m[9];
        spline_Eval(&tr.t, 100 * c.u, nullptr, nullptr, nullptr, m);
        EXPECT_NEAR(m[0], std::cos(c.turn), 1e-5) << c.angle;
        EXPECT_NEAR(m[1], std::sin(c.turn), 1e-5) << c.angle;
    }
}

}  // namespace
