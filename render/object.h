// 3D objects: triangle meshes loaded from the data pack and drawn every
// frame by rotation, translation, perspective (eye at z' = -400), back-face
// culling, a painter's sort and one of ten shading modes (0 wire frame,
// 1 flat lit, 2 environment map, 3 glenz, 4 flat screen-placed, 5 Gouraud,
// 6 object texture, 7 environment texture, 8 phong texture, 9 Gouraud
// texture). Damaged mesh members are refused, not drawn.
#pragma once

#include <cstdio>

#include "gfx.h"

struct FaceKey {
    int face;
    int depth;
};

struct VecObject {
    int* faces;          // a, b, c per face
    FaceKey* keys;       // per frame depth keys
    float* work;         // per frame screen x, screen y, view z per vertex
    float* vertices;     // x, y, z per vertex as read
    float* normals;      // unit vertex normals times 128
    float* worknormals;  // max(nf, nv) entries: face normals at load, rotated vertex normals per frame
    int nf;
    int nv;
};

// The phong map, 256 x 256; made by the first run_Object, then kept.
extern Gfx* phong_Table;

VecObject* vec_Load(const char* name);   // null when missing or damaged
VecObject* vec_Read(FILE* f);            // the same from an open stream at the mesh
Gfx* vec_BumpTable(Gfx* height);         // 256 x 256 heights -> 65536 int offsets in a 1024 x 256 Gfx
void vec_SortFaces(FaceKey* keys, int lo, int hi);   // ascending depth
void vec_Done(VecObject* obj);

// Rotation about y by ay, then x by ax, then z by az, as one matrix
// (row i gives coordinate i; m[2][1] is subtracted where it is applied).
struct Rotation {
    float m[3][3];
};
Rotation vec_Rotation(float ax, float ay, float az);

// Draws `obj` into `screen` and returns it.
Gfx* run_Object(VecObject* obj, float fov, int shading, float x, float y, float z, int r, int g, int b, float ax,
                float ay, float az, Gfx* bump, Gfx* tex, Gfx* screen);
