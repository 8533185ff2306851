// Splines of version 0.9. The linear types keep num points in a and the
// step to the next point in b, the last step leading back to the first:
// the looping type runs along it, the held type never reaches it. A linear
// spline owns only a and b.
#include "spline.h"

#include <cmath>
#include <cstdlib>

#include "fatal.h"

static Spline* init_Linear(int num, const char* values)
{
    Spline* s = (Spline*)plg_Alloc(sizeof(Spline));
    s->n = num;
    s->a = spl_NewFloats(num);
    s->b = spl_NewFloats(num);
    s->c = s->d = nullptr;
    spl_ReadValues(values, s->a, num);
    for (int i = 0; i < num - 1; i++) s->b[i] = s->a[i + 1] - s->a[i];
    s->b[num - 1] = s->a[0] - s->a[num - 1];
    return s;
}

Spline* gfx_InitSpline(int num, int type, const char* values)
{
    if (num < 2 || num > kMaxSplinePoints)
        plg_Fatal("gfx_InitSpline(): %d control points (2 to %d)", num, kMaxSplinePoints);
    if (type > 1) return init_Linear(num, values);
    return spl_InitCubic(num, type == 1, values);
}

// Type 3: period n; backwards from the last point for negative t.
static float calc_Loop(const Spline* s, float t)
{
    if (!std::isfinite(t)) return NAN;
    float e = std::trunc(std::fabs(t));
    float f = std::fabs(t) - e;
    int k = (int)std::fmod((double)e, (double)s->n);
    if (t >= 0) return s->a[k] + f * s->b[k];
    k = s->n - 1 - k;
    return s->a[k] + (1 - f) * s->b[k];
}

// Type 2: the first point before 0, the last from n - 1 on.
static float calc_Held(const Spline* s, float t)
{
    if (t < 0) return s->a[0];
    if (t >= s->n - 1) return s->a[s->n - 2] + s->b[s->n - 2];
    if (std::isnan(t)) return NAN;
    int k = (int)t;
    return s->a[k] + (t - (float)k) * s->b[k];
}

float gfx_CalcSpline(Spline* s, int type, float t)
{
    if (type == 3) return calc_Loop(s, t);
    if (type > 1) return calc_Held(s, t);
    return spl_CalcCubic(s, type == 1, t);
}

void gfx_DoneSpline(Spline* s, int type)
{
    free(s->a);
    free(s->b);
    if (type <= 1) {
        free(s->c);
        free(s->d);
    }
    free(s);
}
