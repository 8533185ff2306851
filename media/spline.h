// Cubic splines from number lists: the natural cubic spline through a list
// of control values at unit spacing, open (type 0: holds its end values) or
// closed (type 1: periodic with the list's length). Build once with
// gfx_InitSpline, evaluate with gfx_CalcSpline, free with gfx_DoneSpline.
#pragma once

struct Spline {
    int n;                 // segments: points - 1
    float *a, *b, *c, *d;  // segment i: a + b f + c f^2 + d f^3, f in [0, 1]
};

// Largest num a spline takes; beyond it a float time could no longer reach
// every segment, and the program ends with an error instead.
const int kMaxSplinePoints = 1 << 24;

// `values` holds decimal numbers separated by single blanks; at most num of
// them are read (num must be 2 to kMaxSplinePoints). Never null.
Spline* gfx_InitSpline(int num, int type, const char* values);
float gfx_CalcSpline(Spline* s, int type, float t);
void gfx_DoneSpline(Spline* s);
