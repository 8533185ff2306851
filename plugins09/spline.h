// Splines from number lists, version 0.9: the cubic curves (type 0 and
// below open, type 1 closed) and two linear ones through the listed points,
// type 2 held at its ends and type 3 looping with the list's length. Build
// once with gfx_InitSpline, evaluate with gfx_CalcSpline, free with
// gfx_DoneSpline, passing the same type to all three.
#pragma once

#include "splinecore.h"

// `values` holds decimal numbers separated by single blanks; at most num of
// them are read (num must be 2 to kMaxSplinePoints). Never null.
Spline* gfx_InitSpline(int num, int type, const char* values);
float gfx_CalcSpline(Spline* s, int type, float t);
void gfx_DoneSpline(Spline* s, int type);
