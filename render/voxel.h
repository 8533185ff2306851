// Voxel landscape: a wrapping 256 by 256 fractal height and shade map, drawn
// slice by slice from near to far with per-column occlusion. Only ground is
// drawn; rows above each column's horizon keep what the image held.
#pragma once

#include "gfx.h"

extern unsigned char HMap[256 * 256];   // heights, index y * 256 + x; larger is lower on screen
extern unsigned char CMap[256 * 256];   // shade of each cell

// Builds HMap and CMap from the standard library's rand (never seeded here).
void voxel_Prepare();
// Draws the landscape seen from map position (x, y) along angle a; b tints
// it, r and g are unused. Returns screen.
Gfx* run_Voxel(float x, float y, float a, float r, float g, float b, Gfx* screen);
// Starts a frame on screen: every column empty, without a previous slice.
void voxel_Begin(Gfx* screen);
// One slice: the 16.16 map segment (x0, y0)-(x1, y1) spread over the columns.
void voxel_Line(int x0, int y0, int x1, int y1, int cam, int scale, int r, int g, int b, Gfx* screen);
