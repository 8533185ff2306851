// The BSP world renderer: ten scene slots, each a world of lightmapped
// triangles in a BSP tree plus a keyframer camera path. run_Scene draws a
// slot's world for a frame number back to front (painter's order from the
// eye, no depth buffer) over an 8-bit image. Damaged world files are refused
// whole; a polygon whose lightmap is missing or unusable is drawn black.
#pragma once

#include <cstdio>

#include "camera.h"
#include "gfx.h"
#include "raster.h"

struct WorldVertex {
    int index;   // its own position in the world's array
    float x, y, z;
};

struct VertexRef {
    int u, v;   // texel coordinates in the lightmap
    WorldVertex* vertex;
    VertexRef* next;
};

struct BspPolygon {
    int width, height;   // texture size the world file states
    int lightmap;        // number L of "map%04d.png" (slot * 1000 + L)
    VertexRef* corners;  // corner 3, 2, 1 of the file
    Gfx* image;          // the world's lightmap L, shared; null when the picture is missing
    float a, b, c, d;    // plane: a point is in front when a*x + b*y + c*z + d > 0
};

struct BspCell {
    BspPolygon* polygon;
    BspCell* next;
};

struct BspNode {
    BspCell* polygons;   // never empty: the first polygon's plane splits the node
    BspNode* front;
    BspNode* back;
};

struct WorldLightmaps;   // each lightmap number of a world decoded once

struct World {
    int count;            // vertices
    BspNode* root;
    WorldVertex* vertices;
    WorldLightmaps* lightmaps;   // owns the images its polygons share
    float eye[3];         // the eye of the current frame
    float unused[3];
    Matrix worldToCamera;
    Matrix cameraToWorld;
    int camera;           // 1 once a frame inside the keyframer's range set the matrices
};

const int kSceneSlots = 10;
extern World* world[kSceneSlots];
extern KeyFramer* framer[kSceneSlots];
extern int fov[kSceneSlots];
extern int actual_id;

int init_Scene(int id, const char* worldName, const char* keyframerName);   // 0 when either is missing or bad
void run_Scene(int id, float frame, float xfov, float yfov, unsigned char* pixels, int width, int height);
World* load_World(const char* name);        // the pack member; null when missing or damaged
World* read_World(FILE* f);                 // the same from an open stream (not closed)
BspNode* load_bsp(World* w, FILE* f);       // one node with its subtrees; null when damaged
void free_World(World* w);
void traverse_bsp(World* w, BspNode* node);
void draw_polygon(BspPolygon* p);
// The three corners of p as drawn: corner 3, 2, 1 of the file, with the u and
// v of the second and third moved one texel toward each other.
void polygon_Vertices(BspPolygon* p, RasterVertex* v);
Gfx* load_Lightmap(int L);                  // "map%04d.png" of actual_id * 1000 + L
int locate_vertex(BspPolygon* p, float* point);   // +1 in front, -1 behind, 0 within 0.01
