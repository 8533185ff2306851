// The natural cubic spline through a list of control values at unit
// spacing, shared by the spline modules of both engine versions: the list
// reader, the coefficients and the evaluation. The second derivatives at
// the inner points solve a tridiagonal system with natural ends, in the
// exact float steps of a plain Gauss elimination of the full matrix, so both
// give the same bits (see solve_Moments).
#include "splinecore.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fatal.h"

float* spl_NewFloats(long n)
{
    float* p = (float*)plg_Alloc((unsigned long)n * sizeof(float));
    memset(p, 0, (size_t)n * sizeof(float));
    return p;
}

long spl_ReadValues(const char* text, float* y, long max)
{
    long count = 0;
    const char* p = text;
    while (*p && count < max) {
        float v;
        if (sscanf(p, "%f", &v) == 1) y[count] = v;
        count++;
        while (*p && *p != ' ') p++;
        if (*p) p++;
    }
    return count;
}

// The closed curve's padding around the k - 2 values read into y[2..].
static void wrap_Points(float* y, long k)
{
    y[0] = y[k - 2];
    y[1] = y[k - 1];
    y[k] = y[2];
    y[k + 1] = y[3];
    y[k + 2] = y[4];
}

static bool has_Sign(float v)
{
    return std::signbit(v) && !std::isnan(v);
}

// Second derivatives x[1..N-2] of the natural spline through y[0..N-1].
// The full elimination only ever changes row p + 1 for pivot p: every
// other row below gets the factor -0, which adds signed zeros. Those can
// still turn a right-hand side of -0 into +0 (when an earlier finished
// right-hand side carries a sign) or into NaN (when one is not finite), and
// a zero entry times a non-finite x poisons the back substitution; both
// effects are kept here, so the results match bit for bit.
static void solve_Moments(const float* y, float* x, long N)
{
    float* diag = spl_NewFloats(N);
    float* rhs = spl_NewFloats(N);
    bool sign_seen = false, bad_seen = false;   // over the finished rhs[1 .. j-2]
    for (long j = 1; j <= N - 2; j++) {
        float r = 3.0f * ((y[j + 1] - 2.0f * y[j]) + y[j - 1]);
        if (bad_seen) r = NAN;
        else if (r == 0 && std::signbit(r) && sign_seen) r = 0.0f;
        if (j == 1) {
            diag[j] = 2.0f;
            rhs[j] = r;
            continue;
        }
        float f = -0.5f / diag[j - 1];
        diag[j] = 2.0f + f * 0.5f;
        rhs[j] = r + f * rhs[j - 1];
        sign_seen |= has_Sign(rhs[j - 1]);
        bad_seen |= !std::isfinite(rhs[j - 1]);
    }
    bad_seen = false;   // now over x[i+2 .. N-2]
    for (long i = N - 2; i >= 1; i--) {
        if (i == N - 2) {
            x[i] = rhs[i] / diag[i];
            continue;
        }
        float sum = 0.0f + 0.5f * x[i + 1];
        if (bad_seen) sum = NAN;
        x[i] = (rhs[i] - sum) / diag[i];
        bad_seen |= !std::isfinite(x[i + 1]);
    }
    free(diag);
    free(rhs);
}

Spline* spl_InitCubic(int num, int closed, const char* values)
{
    long N = closed ? (long)num + 5 : num;
    Spline* s = (Spline*)plg_Alloc(sizeof(Spline));
    s->n = (int)(N - 1);
    s->a = spl_NewFloats(N);
    s->b = spl_NewFloats(N);
    s->c = spl_NewFloats(N);
    s->d = spl_NewFloats(N);
    float* y = spl_NewFloats(N);
    float* x = spl_NewFloats(N);
    if (closed) wrap_Points(y, 2 + spl_ReadValues(values, y + 2, num));
    else spl_ReadValues(values, y, num);
    solve_Moments(y, x, N);
    const float sixth = 0.16666667f;
    for (long i = 0; i <= N - 2; i++) {
        s->a[i] = y[i];
        s->b[i] = (y[i + 1] - y[i]) - (2.0f * x[i] + x[i + 1]) * sixth;
        s->c[i] = x[i] * 0.5f;
        s->d[i] = (x[i + 1] - x[i]) * sixth;
    }
    free(y);
    free(x);
    return s;
}

// Segment and local parameter of the open curve: clamped to its ends.
static void open_Segment(int n, float t, int* i, float* f)
{
    if (t < 0) {
        *i = 0;
        *f = 0;
    } else if (t >= n) {
        *i = n - 1;
        *f = 1;
    } else {
        *i = std::isnan(t) ? 0 : (int)t;   // a NaN time gives NaN
        *f = t - (float)*i;
    }
}

// Segment and local parameter of the closed curve: period num = n - 4,
// segments 1 .. num. fmod keeps the period exact for any float time.
static void closed_Segment(int n, float t, int* i, float* f)
{
    float whole = std::fabs(std::trunc(t));
    float g = std::fabs(t) - whole;
    int m = (int)std::fmod((double)whole, (double)(n - 4));
    if (t >= 0) {
        *i = m + 1;
        *f = g;
    } else {
        *i = (n - 4) - m;
        *f = 1 - g;
    }
}

float spl_CalcCubic(const Spline* s, int closed, float t)
{
    int i;
    float f;
    if (!closed) {
        open_Segment(s->n, t, &i, &f);
    } else {
        if (!std::isfinite(t)) return NAN;
        closed_Segment(s->n, t, &i, &f);
    }
    return s->a[i] + s->b[i] * f + s->c[i] * f * f + s->d[i] * f * f * f;
}
