// Keyframer tracks: Kochanek-Bartels (TCB) splines for positions and squad
// interpolation of quaternions for rotations. spline_Prepare computes every
// key's tangents once after loading; spline_Eval gives a position or a 3 x 3
// rotation (row-major, row vectors) at any fractional frame. Results are
// single precision, the arithmetic inside double.
#pragma once

#include "scene3ds.h"

enum { TRACK_POSITION = 0, TRACK_ROTATION = 1 };

void spline_Prepare(Track3DS* track, int kind);
// Position tracks fill x, y, z (rot null); rotation tracks fill rot (9 floats).
// A track without keys gives the origin or the identity.
void spline_Eval(Track3DS* track, float frame, float* x, float* y, float* z, float* rot);

void spline_TCB(TrackKey* prev, TrackKey* key, TrackKey* next, float lastFrame);
void spline_StartTangent(TrackKey* k0, TrackKey* k1, TrackKey* k2);
void spline_EndTangent(TrackKey* a, TrackKey* b, TrackKey* c);
void spline_QuatTangents(TrackKey* prev, TrackKey* key, TrackKey* next);   // prev or next may be null

// Quaternions are (w, x, y, z) as four floats.
void quat_LnDiff(const float* p, const float* q, float* out);
void quat_Slerp(const float* p, const float* q, float* out, float t, float spin);
void quat_ToMatrix(float w, float x, float y, float z, float* m);
