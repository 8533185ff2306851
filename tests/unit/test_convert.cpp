// The engine's float to int conversion.
#include <gtest/gtest.h>

#include <limits>

#include "convert.h"

// plg_Int truncates toward zero, so -0.5 gives 0. Every out-of-range value, NaN and infinity gives
// INT_MIN, which -2147483648.0 also gives exactly, so that value and the error flag look the same.
TEST(Convert, TruncatesTowardZeroAndFlagsTheUnrepresentable)
{
    struct Case {
        double v;
        int want;
    } cases[] = {
        {2.9, 2},
        {-0.5, 0},
        {-1.0, -1},
        {-2.9, -2},
        {2147483647.0, 2147483647},
        {2147483648.0, INT_MIN},
        {-2147483648.0, INT_MIN},
        {-2147483649.0, INT_MIN},
        {1e30, INT_MIN},
        {std::numeric_limits<double>::quiet_NaN(), INT_MIN},
        {std::numeric_limits<double>::infinity(), INT_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(plg_Int(c.v), c.want) << c.v;
}
