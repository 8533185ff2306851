// Cubic splines from number lists: the natural cubic spline through a list
// of control values at unit spacing, open (type 0: holds its end values) or
// closed (type 1: periodic with the list's length). Build once with
// gfx_InitSpline, evaluate with gfx_CalcSpline, free with gfx_DoneSpline.
#pragma once

#include "splinecore.h"

// `values` holds decimal numbers separated by single blanks; at most num of
// them are read (num must be 2 to gfx_MaxSplinePoints). Never null.
Spline* gfx_InitSpline(int num, int type, const char* values);
// kMaxSplinePoints: a spline of that many points takes half a gigabyte and,
// on some machines, seconds to build. The script fuzzer lowers it.
extern int gfx_MaxSplinePoints;
float gfx_CalcSpline(Spline* s, int type, float t);
void gfx_DoneSpline(Spline* s);
