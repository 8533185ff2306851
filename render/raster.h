// The rasteriser: world-space polygons drawn into an 8-bit frame through a
// perspective camera. Per frame: raster_Init, raster_SetFOV, raster_Update;
// per polygon one filler, which clips against four frustum planes in a small
// arena (raster_Visibility), projects, builds 16.16 edge lists
// (raster_CreateEdges) and fills the rows. raster_LocatePoint and
// raster_ClipPolygon work on whichever planes p0..p3 point at.
#pragma once

#include "camera.h"

struct RasterVertex {
    float x, y, z;      // world position
    float u, v;         // texel coordinates (the Gouraud filler: u is intensity 0..1)
    float spare;        // nothing reads it
    float sx, sy;       // screen position
    float X, Y, Z;      // camera space after the field-of-view scaling
    float d[4];         // signed distances to p0..p3
};

struct RasterCell {
    RasterVertex* vertex;
    RasterCell* next;   // null at the end; clipping treats the list as a cycle
};

struct ClipPlane {
    float a, b, c, d;       // world space; inside when a*x + b*y + c*z + d >= 0
    float ca, cb, cc, cd;   // camera space
};

struct RasterEdge {
    int x;       // 16.16 x at the first row
    int first;   // first row
    int rows;    // row count
    int step;    // 16.16 x step per row
};

extern unsigned char* raster_Output;
extern int raster_XRES, raster_YRES, raster_WIDTH;
extern Matrix* raster_Camera;   // world to camera, scaled in place by raster_Update
extern Matrix* raster_Matrix;   // camera to world
extern ClipPlane pp[4];
extern ClipPlane *p0, *p1, *p2, *p3;
extern RasterEdge *led, *red;
extern unsigned char* raster_Texture;   // texture of the polygon being filled
extern int raster_TextureWidth, raster_TextureHeight;
extern int led_num, red_num;

int raster_Init(unsigned char* output, int xres, int yres, Matrix* worldToCamera, Matrix* cameraToWorld);
void raster_SetFOV(float xfov, float yfov);
void raster_Update(float xfov, float yfov);
int raster_LocatePoint(RasterVertex* v);                 // outcode: bit i set when outside plane i
RasterCell* raster_ClipPolygon(RasterCell* list, int plane);   // null when under three vertices remain
RasterCell* raster_Visibility(RasterCell* list);         // clipped and projected, or null
int raster_CreateEdges(RasterCell* list);                // 0 when no pixel row is covered

// The clip arena holds the cells and vertices that clipping one polygon
// makes; a polygon must need fewer bytes than it has. Each plane adds at
// most one corner to a polygon that it crosses at most twice (a triangle,
// and every polygon clipped from one): a cell per corner kept and two new
// vertices with their cells, allocations rounded up to 8 bytes.
const int raster_ArenaBytes = 1024;
constexpr int raster_ClipBytes(int corners)
{
    const int cell = (sizeof(RasterCell) + 7) & ~7, vertex = (sizeof(RasterVertex) + 7) & ~7;
    int bytes = 0;
    for (int plane = 0; plane < 4; plane++) bytes += (corners + plane + 1) * cell + 2 * vertex;
    return bytes;
}

// Pieces of the functions above, callable on their own.
void raster_ResetArena();    // drops the cells and vertices made for the previous polygon
void* raster_Alloc(int n);   // from the clip arena; a polygon that exhausts it ends the program
void raster_TransformVertex(RasterVertex* v);
void raster_TransformPlane(ClipPlane* p);
void raster_SetPlane(ClipPlane* p, float x1, float y1, float z1, float x2, float y2, float z2,
                     float x3, float y3, float z3);
int raster_AddEdge(RasterCell* a, RasterCell* b, RasterEdge* e);
RasterCell* raster_ClipEdge(RasterCell* a, RasterCell* b, float t);

// Fillers. Texture widths are 16, 32, 64, 128, 256 or 512 and heights 1 to
// 32767; another size draws nothing. With pitch 0 the flat and Gouraud fillers clip and draw into
// raster_Output; with another pitch they draw an already projected list into
// output.
const int raster_MaxTextureHeight = 32767;   // texel rows are 16.16 values
int raster_TexturePolygon(RasterCell* list, int width, int height, unsigned char* texture);
int raster_FlatPolygon(RasterCell* list, int colour, int pitch, unsigned char* output);
int raster_TextureInit(RasterCell* list);
void raster_TextureSpan(float u, float v, float z, int count, unsigned char* dst);
int raster_GouraudInit(RasterCell* list);
int raster_GouraudPolygon(RasterCell* list, int pitch, unsigned char* output);
void raster_GouraudSpan(float i, float z, int count, unsigned char* dst);
