// The spline record and the natural cubic spline through a list of control
// values at unit spacing, open (holds its end values) or closed (periodic
// with the list's length), shared by the spline modules of both engine
// versions. The closed curve's list is padded with 5 wrapped values.
#pragma once

struct Spline {
    int n;                 // cubic: segments (points - 1); linear: points
    float *a, *b, *c, *d;  // cubic segment i: a + b f + c f^2 + d f^3, f in [0, 1]
};

// Largest num a spline takes; beyond it a float time could no longer reach
// every segment, and the program ends with an error instead.
const int kMaxSplinePoints = 1 << 24;

// Reads up to `max` numbers of `text` into y: one "%f" conversion at the
// current position (none readable leaves the entry as it is), then on past
// the next blank, until the text ends. Returns how many were read.
long spl_ReadValues(const char* text, float* y, long max);
float* spl_NewFloats(long n);   // n zeros, with a fatal error when memory runs out

Spline* spl_InitCubic(int num, int closed, const char* values);   // num 2 to kMaxSplinePoints
float spl_CalcCubic(const Spline* s, int closed, float t);
