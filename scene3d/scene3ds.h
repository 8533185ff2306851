// The records of a loaded 3DS scene: meshes in object space with texture
// coordinates and materials, cameras, keyframer tracks and the object
// hierarchy. load_3DS (load3ds.h) builds them; the scene renderer (s3d.h)
// reads them and writes the per-frame matrices, planes and sort tree.
// Coordinates are the file's with y and z exchanged (y is up).
#pragma once

#include "camera.h"
#include "raster.h"

// One key of a track: 22 floats. Position keys hold w = 0 and the position
// in (w, x, y, z); rotation keys a quaternion. The tangents are filled by
// spline_Prepare (track.h).
struct TrackKey {
    float w, x, y, z;
    float inw, inx, iny, inz;
    float outw, outx, outy, outz;
    float angle, ax, ay, az;
    float frame;
    float tension, continuity, bias, easeto, easefrom;
};

struct Track3DS {
    TrackKey* keys;   // null when count is 0
    int count;
    int loop, loop2;  // the reader sets both on every track it fills
};

struct Vertex3DS {
    int index;        // ordinal within its object
    float x, y, z;
    float u, v;       // texture coordinates 0..1, v stored as 1 - v
};

struct Face3DS {
    int material;     // index into the scene's materials, -1 for none
    Vertex3DS *c1, *c2, *c3;   // the file's corners a, c, b
    float nx, ny, nz; // unit plane normal; 0 for a face of no area
    float d;
};

struct Object3DS {
    int id;           // keyframer node id; the renderer writes the object's index
    char* name;
    int parent;       // keyframer parent node id, 0xFFFF none, -1 once placed in the tree
    int vertexCount, faceCount;
    Face3DS* faces;
    Track3DS position, rotation;
    Vertex3DS* vertices;
    Matrix base;      // mesh matrix while loading, rest rotation afterwards
    Matrix cameraToObject, world;   // per frame; world ends as object-to-screen
    ClipPlane planes[4];            // the frustum in object space, per frame
};

struct Camera3DS {
    char* name;
    Track3DS target, position;
    Matrix camera;    // camera to world, per frame
    Matrix view;      // world to camera
};

struct Material3DS {
    char* name;
    unsigned char* texture;   // 256 x 256 texels, bound by s3d_Init
};

struct HierNode {
    Object3DS* object;
    HierNode* child;
    HierNode* sibling;
};

struct SortNode {
    float depth;      // sum of the view-space z of the three corners
    float cosine;     // shade cosine
    Face3DS* face;
    Object3DS* object;
    unsigned char* texture;
    SortNode* left;   // greater depth, drawn before
    SortNode* right;  // equal or smaller depth, drawn after
};

struct Scene3DS {
    int firstFrame, lastFrame;
    int faceCount;    // of all objects; sizes the sort pool
    int materialCount, cameraCount, objectCount;
    SortNode* sortRoot;
    Object3DS* objects;
    Camera3DS* cameras;
    Material3DS* materials;
    HierNode* root;   // null when no object is at the top level
};
