// The version 0.9 image record: 8-bit palette indices whose pixels belong to
// a display surface of the image's own, so that any image can be presented
// without a copy. gfx_Init and gfx_Done make and free an image with its
// surface; gfx_Resize and gfx_Blit are the version 0.7 copies, unchanged.
#pragma once

struct VideoSurface;

struct Gfx {
    int spare;                       // a word that nothing reads or writes
    union { int w; int width; };     // the kept version 0.7 sources say width
    union { int h; int height; };    // and height
    unsigned char* pixels;           // the surface's pixels: w * h bytes, pitch w
    VideoSurface* surface;           // owns the pixels; null for an image without pixels
};

struct PngInfo;

// Pixels as the new surface holds them. A width or height of 0 gives an
// image without pixels (and without a surface); a size the console cannot
// make ends the program with "-> Error: ... !" and code 1.
Gfx* gfx_Init(int w, int h);
int gfx_Done(Gfx* img);                      // destroys the surface, frees the record; 1
int gfx_Resize(Gfx* src, Gfx* dst);          // nearest neighbour over all of dst; 1
int gfx_Blit(Gfx* src, Gfx* dst, int sx, int sy, int dx, int dy, int w, int h);

// The PNG picture in the file at `path` as a new image; null when the file
// cannot be opened or read as a PNG. The image is made by gfx_Init, so a
// picture past the 16M pixels of any image ends the program there ("-> Error:
// ... !", code 1) rather than giving null. The caller frees it with gfx_Done.
Gfx* gfx_Load(const char* path);
// The decoded picture's width * height bytes as version 0.9 keeps them, for
// pictures of 1 or 3 channels (see gfx_Load); others leave `out` unwritten.
void gfx_Convert(const PngInfo* info, unsigned char* out);
