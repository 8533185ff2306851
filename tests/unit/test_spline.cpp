// Splines from number lists: coefficients and values of open and closed
// curves, the list reader, and the fast solver against a plain elimination
// of the full matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "spline.h"

// Per-segment coefficients; segment i is a + b t + c t² + d t³ for t from 0 to 1, so segment 0 of
// "0 10 0" at t = 0.5 gives 7.5 - 0.625 = 6.875.
struct Coefficients {
    std::vector<float> a, b, c, d;
};

// The full N x N elimination without pivoting, the straightforward way.
static Coefficients dense_Spline(const std::vector<float>& y)
{
    // Rows 1 to N - 2 hold the equations for x[1] to x[N - 2], and column N - 1, which no
    // coefficient reaches, keeps their right-hand sides; x[0] and x[N - 1] stay zero at both ends.
    long N = (long)y.size();
    std::vector<float> M(N * N, 0.0f), x(N, 0.0f);
    auto m = [&](long i, long k) -> float& { return M[i * N + k]; };
    for (long i = 1; i <= N - 2; i++) {
        m(i, i) = 2.0f;
        if (i > 1) m(i, i - 1) = 0.5f;
        if (i < N - 2) m(i, i + 1) = 0.5f;
        // The grouping fixes the rounding that the bit comparison sees; for "0 10 0" row 1 gets 3
        // * (-20 + 0) = -60.
        m(i, N - 1) = 3.0f * ((y[i + 1] - 2.0f * y[i]) + y[i - 1]);
    }
    // Elimination also reduces column N - 1; only row p + 1 has a nonzero in column p, so every
    // other row gets a zero factor.
    for (long p = 1; p <= N - 2; p++)
        for (long j = p + 1; j <= N - 2; j++) {
            float factor = -m(j, p) / m(p, p);
            for (long k = 1; k <= N - 1; k++) m(j, k) += factor * m(p, k);
        }
    // With N = 3 this is the whole solve: x[1] = -60 / 2 = -30 for "0 10 0".
    x[N - 2] = m(N - 2, N - 1) / m(N - 2, N - 2);
    for (long i = N - 3; i >= 1; i--) {
        float sum = 0.0f;
        for (long k = i + 1; k <= N - 2; k++) sum += m(i, k) * x[k];
        x[i] = (m(i, N - 1) - sum) / m(i, i);
    }
    Coefficients c;
    // One segment per pair of neighbouring points, N - 1 in all. For "0 10 0" with x = {0, -30,
    // 0}: segment 0 is 0, 15, 0, -5 and segment 1 is 10, 0, -15, 5, as OpenZeroTenZero expects.
    for (long i = 0; i <= N - 2; i++) {
        c.a.push_back(y[i]);
        c.b.push_back((y[i + 1] - y[i]) - (2.0f * x[i] + x[i + 1]) * 0.16666667f);
        c.c.push_back(x[i] * 0.5f);
        c.d.push_back((x[i + 1] - x[i]) * 0.16666667f);
    }
    return c;
}

// Any two NaNs match; otherwise the raw bits decide, so +0 and -0 differ.
static bool same_Bits(float p, float q)
{
    if (std::isnan(p) || std::isnan(q)) return std::isnan(p) && std::isnan(q);
    return memcmp(&p, &q, sizeof p) == 0;
}

static void expect_Coefficients(Spline* s, const Coefficients& want)
{
    // Stops the helper on a count mismatch before the loop indexes past want.
    ASSERT_EQ(s->n, (int)want.a.size());
    for (int i = 0; i < s->n; i++) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(same_Bits(s->a[i], want.a[i])) << s->a[i] << " vs " << want.a[i];
        EXPECT_TRUE(same_Bits(s->b[i], want.b[i])) << s->b[i] << " vs " << want.b[i];
        EXPECT_TRUE(same_Bits(s->c[i], want.c[i])) << s->c[i] << " vs " << want.c[i];
        EXPECT_TRUE(same_Bits(s->d[i], want.d[i])) << s->d[i] << " vs " << want.d[i];
    }
}

TEST(Spline, OpenZeroTenZero)
{
    Spline* s = gfx_InitSpline(3, 0, "0 10 0");
    expect_Coefficients(s, {{0, 10}, {15, 0}, {0, -15}, {-5, 5}});
    struct Case {
        float t, want;
        const char* what;
    } cases[] = {
        {0, 0, "first value at 0"},       {0.5f, 6.875f, "inside segment 0"}, {1, 10, "second value at 1"},
        {-3, 0, "before 0: first value"}, {2, 0, "at num - 1: last value"},   {5, 0, "after: last value"},
        {INFINITY, 0, "+inf: last value"}, {-INFINITY, 0, "-inf: first value"},
    };
    for (const Case& c : cases) EXPECT_EQ(gfx_CalcSpline(s, 0, c.t), c.want) << c.what;
    EXPECT_TRUE(std::isnan(gfx_CalcSpline(s, 0, NAN))) << "a NaN time reads no segment";
    gfx_DoneSpline(s);
}

TEST(Spline, EqualValuesAreConstant)
{
    // Equal points make every right-hand side zero, so only a remains, at any finite time.
    for (int type : {0, 1}) {
        Spline* s = gfx_InitSpline(3, type, "4 4 4");
        for (float t : {-7.5f, -1.0f, 0.0f, 0.3f, 1.0f, 1.7f, 2.0f, 2.9f, 40.25f}) EXPECT_EQ(gfx_CalcSpline(s, type, t), 4) << t;
        gfx_DoneSpline(s);
    }
}

TEST(Spline, ClosedOneTwoThreeIsPeriodic)
{
    // Closed, three values: num + 4 = 7 segments. Time 1 is the first value read, the curve
    // repeats every 3, and an infinite time gives NaN.
    Spline* s = gfx_InitSpline(3, 1, "1 2 3");
    EXPECT_EQ(s->n, 7);
    float points[] = {2, 3, 1, 2, 3, 1, 2};   // p1 p2 | p0 p1 p2 | p0 p1 (p2 last)
    for (int i = 0; i < 7; i++) EXPECT_EQ(s->a[i], points[i]) << i;
    struct Case {
        float t, want;
    } through[] = {{0, 3}, {1, 1}, {2, 2}, {3, 3}, {-3, 3}, {6, 3}, {3e9f, 3}, {-2, 1}};
    for (const Case& c : through) EXPECT_NEAR(gfx_CalcSpline(s, 1, c.t), c.want, 1e-5) << c.t;
    struct Pair {
        float t, same_as;
    } periodic[] = {{-0.5f, 2.5f}, {4.25f, 1.25f}, {-2.75f, 0.25f}, {7.5f, 1.5f}, {300.125f, 0.125f}};
    for (const Pair& p : periodic)
        EXPECT_EQ(gfx_CalcSpline(s, 1, p.t), gfx_CalcSpline(s, 1, p.same_as)) << p.t << " vs " << p.same_as;
    EXPECT_TRUE(std::isnan(gfx_CalcSpline(s, 1, INFINITY)));
    EXPECT_TRUE(std::isnan(gfx_CalcSpline(s, 1, NAN)));
    gfx_DoneSpline(s);
}

// The points the reader makes of a list: a[i] of every segment.
static std::vector<float> points_Of(int num, int type, const char* text)
{
    Spline* s = gfx_InitSpline(num, type, text);
    // One a per segment: the end point has none, so an open list of three yields two.
    std::vector<float> p(s->a, s->a + s->n);
    gfx_DoneSpline(s);
    return p;
}

TEST(Spline, ListReader)
{
    struct Case {
        const char* what;
        int num, type;
        const char* text;
        std::vector<float> points;
    } cases[] = {
        {"doubled blank repeats the next value", 3, 0, "1  2", {1, 2}},
        {"leading blank repeats the first", 3, 0, " 1 2", {1, 1}},
        {"trailing blank changes nothing", 3, 0, "1 2 3 ", {1, 2}},
        {"unreadable value is 0", 3, 0, "1 x 3", {1, 0}},
        {"fewer values: the rest is 0", 4, 0, "5 6", {5, 6, 0}},
        {"closed, fewer values: wrapped around those read", 4, 1, "1 2", {1, 2, 1, 2, 1, 2, 1, 0}},
        {"more values than num: the rest is ignored", 3, 0, "1 2 3 4 5", {1, 2}},
        {"the pairs after a list end are not read", 3, 1, "1 2 3 time=t org=5", {2, 3, 1, 2, 3, 1, 2}},
        {"empty list", 3, 0, "", {0, 0}},
        {"exponents and signs", 3, 0, "-1.5 2e1 +3", {-1.5f, 20}},
    };
    for (const Case& c : cases) EXPECT_EQ(points_Of(c.num, c.type, c.text), c.points) << c.what;
    // The values that close the list: the last value read is the end point.
    Spline* s = gfx_InitSpline(3, 0, "1 2 3 9 9");
    EXPECT_EQ(gfx_CalcSpline(s, 0, 2), 3);
    gfx_DoneSpline(s);
}

// The points a type and a value list make, as the reader lays them out.
static std::vector<float> layout(int type, const std::vector<float>& v)
{
    // Closed lists get the last two values in front and the first three behind: {1, 2, 3} becomes
    // {2, 3, 1, 2, 3, 1, 2, 3}.
    if (type != 1) return v;
    std::vector<float> y(v.size() + 5, 0.0f);
    size_t k = 2 + v.size();
    for (size_t i = 0; i < v.size(); i++) y[2 + i] = v[i];
    y[0] = y[k - 2];
    y[1] = y[k - 1];
    y[k] = y[2];
    y[k + 1] = y[3];
    y[k + 2] = y[4];
    return y;
}

static std::string as_Text(const std::vector<float>& v)
{
    std::string text;
    char word[64];
    for (float f : v) {
        // %.9g reads back every finite float exactly; there is no leading blank, which the reader
        // would turn into a repeated first value.
        snprintf(word, sizeof word, "%s%.9g", text.empty() ? "" : " ", f);
        text += word;
    }
    return text;
}

TEST(Spline, FastSolverMatchesFullEliminationBitForBit)
{
    // Mostly small integers and signed zeros, so exact zeros and their
    // signs travel through the system; now and then huge or non-finite
    // values that overflow the right-hand side.
    const float pool[] = {0.0f, -0.0f, 0.0f, -0.0f, 1, -1, 2, 0.5f, 1e-30f, -7.25f, 3e38f, -3e38f, INFINITY, NAN};
    std::mt19937 rng(20001);
    for (int round = 0; round < 3000; round++) {
        int num = 3 + (int)(rng() % 30);
        int type = (int)(rng() % 2);
        // One round in eight may also draw the huge and non-finite pool entries.
        bool wild = rng() % 8 == 0;
        std::vector<float> v(num);
        for (float& f : v) {
            unsigned pick = rng() % 16;
            // Otherwise an integer within ±10000 scaled by 2^0 to 2^-11, exact in a float.
            if (pick < 10) f = pool[rng() % (wild ? 14 : 10)];
            else f = std::ldexp((float)((int)(rng() % 20001) - 10000), -(int)(rng() % 12));
        }
        SCOPED_TRACE(as_Text(v) + (type ? " closed" : " open"));
        // Exactly num values are written, so layout needs no rule for short lists.
        Spline* s = gfx_InitSpline(num, type, as_Text(v).c_str());
        expect_Coefficients(s, dense_Spline(layout(type, v)));
        gfx_DoneSpline(s);
        // Stops at the first failing round instead of reporting up to 3000.
        if (HasFailure()) break;
    }
}

TEST(Spline, LargeSplinesBuildInLinearTime)
{
    // dense_Spline would need N² = 10^12 entries here, so only a few values are checked.
    Spline* s = gfx_InitSpline(1000000, 1, "1 2 3 4");
    EXPECT_EQ(s->n, 1000004);
    EXPECT_EQ(gfx_CalcSpline(s, 1, 1), 1);
    EXPECT_EQ(gfx_CalcSpline(s, 1, 999999), 0);   // a point past the list
    EXPECT_EQ(gfx_CalcSpline(s, 1, 1000000), 4);   // one period on: the last value read
    gfx_DoneSpline(s);
}
