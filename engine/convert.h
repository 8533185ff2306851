// Float to int the way the scripts expect it: truncation toward zero.
// NaN and values outside the int range give INT_MIN, which every range
// check of the engine then rejects, instead of undefined behaviour.
#pragma once
#include <climits>
#include <cmath>

inline int plg_Int(double v)
{
    if (std::isnan(v) || v >= 2147483648.0 || v <= -2147483649.0) return INT_MIN;
    return (int)v;
}
