// Grid-interpolated 2D effects sharing one module state: ray-cast planes,
// tunnel and sphere (run_Mapper), sine-warped textures (run_Warper), light
// blobs (run_Light) and table plasma (map_InitPlazma, run_Plazma). Textures
// are 256 by 256; every renderer returns the screen it drew into.
#pragma once

#include <cstdint>

#include "gfx.h"

// type 0 planes, 1 tunnel, 2 sphere; 3..5 the same darkened with depth.
Gfx* run_Mapper(float x, float y, float z, float a, float b, float c, float fov, float hskew, float vskew,
                int type, Gfx* tex, Gfx* screen);
// Frees the grid and the light tables and forgets the grid layout.
void map_Done();
// type 0 plain texels, any other value shaded.
Gfx* run_Warper(float x, float y, float dx, float dy, float amp, int type, Gfx* tex, Gfx* screen);
// type 0..2 paint light of kind 0..2; 3..5 add it and shift the picture one pixel left.
Gfx* run_Light(int x, int y, int r, int g, int b, int i, int type, Gfx* screen);
// A new 2w by 2h plasma table; the caller frees it with free.
unsigned char* map_InitPlazma(int w, int h);
// Mean of three w by h windows of a table made for the screen's size; corners clamp into the table.
Gfx* run_Plazma(int x1, int y1, int x2, int y2, int x3, int y3, int r, int g, int b, int type,
                unsigned char* table, Gfx* screen);

// The module state as it stands, for tests and benchmarks.
struct MapState {
    int xres, yres;                   // image size the grid was laid out for
    int grid_x, grid_y;               // grid points across and down
    int grid_size;                    // capacity of each grid array; only grows
    const int32_t *grid_u, *grid_v;   // texture column and row, 8.8; index c * grid_y + r
    const int32_t* grid_c;            // shade 0..0xFFFF
    const int32_t* table;             // light table of the latest run_Light
    const int32_t *sqrt_div_table, *sqrt_table, *div_table;   // 300 rows by 512 columns
};
MapState map_State();
