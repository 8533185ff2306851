// Splines of version 0.9: the linear types 2 (held at its ends) and 3
// (looping), their list reading, and that the cubic types are unchanged.
#include <gtest/gtest.h>

#include <cmath>

#include "spline.h"

struct LinearCase {
    const char* what;
    int type;
    float t, want;
};

// Worked through the cases: held at t = 1.5 is 2 + 0.5 * 2 = 3. Looping at 2.5 is 4 + 0.5 * -3 =
// 2.5. Looping at -1.5 wraps by the period 3 to 1.5, giving 3 again.
TEST(Spline09, LinearThroughOneTwoFour)
{
    // Points 1, 2, 4: steps 1, 2 and -3 (back to the first point).
    const LinearCase cases[] = {
        {"held, inside the first step", 2, 0.5f, 1.5f},
        {"held, inside the second step", 2, 1.5f, 3},
        {"held, on a point", 2, 1, 2},
        {"held, at n - 1: the last point", 2, 2, 4},
        {"held, past the end", 2, 7, 4},
        {"held, before 0", 2, -2, 1},
        {"held, just before 0", 2, -0.25f, 1},
        {"looping, on the way back to the first point", 3, 2.5f, 2.5f},
        {"looping, period n", 3, 3, 1},
        {"looping, a second period", 3, 4.5f, 3},
        {"looping, backwards half a step", 3, -0.5f, 2.5f},
        {"looping, backwards one step: the last point", 3, -1, 4},
        {"looping, backwards one and a half", 3, -1.5f, 3},
        {"looping, backwards a whole period", 3, -3, 1},
        {"types above 3 are held", 7, 9, 4},
    };
    for (const LinearCase& c : cases) {
        // Each case builds a fresh three-point spline from the same list and frees it with the
        // type it was made with.
        Spline* s = gfx_InitSpline(3, c.type, "1 2 4");
        EXPECT_EQ(s->n, 3);
        EXPECT_FLOAT_EQ(gfx_CalcSpline(s, c.type, c.t), c.want) << c.what << " at t = " << c.t;
        gfx_DoneSpline(s, c.type);
    }
}

struct ReadCase {
    const char* what;
    int num;
    const char* list;
    std::vector<float> points;
};

TEST(Spline09, LinearListReading)
{
    const ReadCase cases[] = {
        {"two blanks read the next value twice", 3, "1  2", {1, 2, 2}},
        {"a leading blank reads the first value twice", 3, " 5 6", {5, 5, 6}},
        {"a trailing blank adds nothing", 3, "1 2 ", {1, 2, 0}},
        {"a short list leaves 0", 4, "7 8", {7, 8, 0, 0}},
        {"more values than num store only num", 2, "1 2 3 4 5", {1, 2}},
        {"what %f cannot read stays 0", 3, "1 x 3", {1, 0, 3}},
    };
    for (const ReadCase& c : cases) {
        // Both linear types must read the list the same way, so every reading case is run once as
        // type 2 and once as type 3.
        for (int type : {2, 3}) {
            Spline* s = gfx_InitSpline(c.num, type, c.list);
            ASSERT_EQ(s->n, c.num) << c.what;
            for (int i = 0; i < c.num; i++) {
                // Points are compared exactly because they are the values read from the list, with
                // no arithmetic applied.
                EXPECT_EQ(s->a[i], c.points[i]) << c.what << ", point " << i;
                // The last step wraps to point 0. For "1 2 " with num 3, the points are 1, 2, 0
                // and the steps are 1, -2, 1.
                float next = c.points[(i + 1) % c.num];
                EXPECT_EQ(s->b[i], next - c.points[i]) << c.what << ", step " << i;
            }
            gfx_DoneSpline(s, type);
        }
    }
}

TEST(Spline09, CubicTypesAsInVersion07)
{
    // The closed curve through 1, 2, 3 passes the last value at 0 and
    // value j - 1 at t = j; the open one through 0, 10, 0 gives 6.875 at 0.5.
    Spline* closed = gfx_InitSpline(3, 1, "1 2 3");
    // For the closed curve, t = 0 lands on the last value and t = j on value j - 1: here 3 at t =
    // 0, and 2 at t = 2.
    EXPECT_NEAR(gfx_CalcSpline(closed, 1, 0), 3, 1e-5);
    EXPECT_NEAR(gfx_CalcSpline(closed, 1, 2), 2, 1e-5);
    gfx_DoneSpline(closed, 1);
    // Types 0 and -4 are expected to give the same open curve.
    for (int type : {0, -4}) {
        Spline* open = gfx_InitSpline(3, type, "0 10 0");
        EXPECT_FLOAT_EQ(gfx_CalcSpline(open, type, 0.5f), 6.875f) << "type " << type;
        // On the open curve, a negative t far before the start gives 0, the first point's value.
        EXPECT_FLOAT_EQ(gfx_CalcSpline(open, type, -3), 0) << "type " << type;
        gfx_DoneSpline(open, type);
    }
}
