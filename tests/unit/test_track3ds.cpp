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

}  // namespace
