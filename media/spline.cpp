// Cubic splines from number lists, version 0.7: type 1 is the closed curve,
// every other type the open one (see splinecore.h).
#include "spline.h"

#include <cstdlib>

#include "fatal.h"

int gfx_MaxSplinePoints = kMaxSplinePoints;

Spline* gfx_InitSpline(int num, int type, const char* values)
{
    if (num < 2 || num > gfx_MaxSplinePoints)
        plg_Fatal("gfx_InitSpline(): %d control points (2 to %d)", num, gfx_MaxSplinePoints);
    return spl_InitCubic(num, type == 1, values);
}

float gfx_CalcSpline(Spline* s, int type, float t)
{
    return spl_CalcCubic(s, type == 1, t);
}

void gfx_DoneSpline(Spline* s)
{
    free(s->a);
    free(s->b);
    free(s->c);
    free(s->d);
    free(s);
}
