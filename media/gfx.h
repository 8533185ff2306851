// The version 0.7 image record: an 8-bit grey image, row-major, pitch equal
// to the width. gfx_Init/gfx_Done make and free one; gfx_Resize scales with
// nearest neighbour; gfx_Blit copies a clipped rectangle. The data pack,
// picture loading and splines of this module have headers of their own.
#pragma once

struct Gfx {
    int spare;              // a word that no operation reads or writes
    int width;
    int height;
    unsigned char* pixels;  // width * height bytes
};

Gfx* gfx_Init(int w, int h);                 // all pixels 0; ends the program past gfx_MaxPixels
// The largest image gfx_Init makes: kMaxImagePixels. The script fuzzer
// lowers it so that no input spends its time on pixels.
extern long gfx_MaxPixels;
int gfx_Done(Gfx* img);                      // frees pixels and record; 1
int gfx_Resize(Gfx* src, Gfx* dst);          // nearest neighbour over all of dst; 1
int gfx_Blit(Gfx* src, Gfx* dst, int sx, int sy, int dx, int dy, int w, int h);

// The PNG picture stored in the data pack under `name`, as grey levels; null
// when the member is missing, cannot be read as a PNG or its pixels cannot be
// allocated: this loader never ends the program. (Version 0.9's gfx_Load
// reads plain files and ends the program for a picture past 16M pixels.) The
// caller frees it with gfx_Done.
Gfx* gfx_Load(const char* name);
