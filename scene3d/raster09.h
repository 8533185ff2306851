// The scene rasteriser: one convex polygon of a mesh object, given in the
// object's own space, tested and clipped against a view frustum moved into
// that space, projected by the object's screen matrix and filled with a
// 256 x 256 texture, perspective-correct every 16 pixels, texel 0
// transparent, every other texel darkened by the shade. It shares the
// outcode test, the clipper and the clip arena with the world rasteriser.
#pragma once

#include "raster.h"

namespace raster09 {

void raster_Init(int xres, int yres, unsigned char* output);
void raster_SetFOV(float fx, float fy);                     // the camera-space frustum
void raster_Update(Matrix* cameraToObject, ClipPlane* out); // the frustum in an object's space (4 planes)
void raster_SetObject(Matrix* objectToScreen, ClipPlane* planes);
RasterCell* raster_Visibility(RasterCell* ring);            // clipped and projected, or null
int raster_CreateEdges(RasterCell* ring);                   // 0 when no pixel row is covered
int raster_TextureInit(RasterCell* ring);                   // 0 for a zero screen area
int raster_TexturePolygon(RasterCell* ring, unsigned char* texture, int shade);   // 1 when drawn

// Nearest integer (ties to even), saturated; NaN gives 0.
int raster_Round(float v);

}  // namespace raster09
