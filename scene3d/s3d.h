// The scene renderer: draws one frame of a 3DS scene into a 640 x 480 8-bit
// frame buffer, seen from the first camera's tracks, objects placed by the
// keyframer hierarchy, back faces culled, the rest painted far to near with
// perspective-correct textures and a head-light shade. s3d_Init once per
// scene, then s3d_Render with any frame number (10 per second of scene time).
#pragma once

#include "scene3ds.h"

const int s3d_Slots = 4;
extern Scene3DS* s3d_Scenes[s3d_Slots];

// Loads the scene into the slot (left empty when the file cannot be read)
// and binds the three 256 x 256 textures to its first three materials.
void s3d_Init(int slot, const char* path, unsigned char* tex0, unsigned char* tex1, unsigned char* tex2,
              unsigned char* output);
void s3d_Render(int slot, float frame);   // an empty slot draws nothing
void s3d_Free(int slot);

// The pieces of a frame, for the tests.
void s3d_CameraMatrix(Camera3DS* camera, float frame);
int s3d_Shade(float cosine);              // 255 - trunc(cosine^2 * 255), as the rasteriser takes it
SortNode* s3d_InsertFace(SortNode* root, SortNode* node);
