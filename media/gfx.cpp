// Image record operations. Images are two malloc blocks (record and pixels)
// so that loaders and plug-ins can free them with gfx_Done alike.
#include "gfx.h"

#include <cstdlib>
#include <cstring>

#include "fatal.h"

Gfx* gfx_Init(int w, int h)
{
    if (w < 0 || h < 0) plg_Fatal("gfx_Init(): bad image size %dx%d", w, h);
    Gfx* img = (Gfx*)plg_Alloc(sizeof(Gfx));
    size_t n = (size_t)w * (size_t)h;
    // An empty image still owns one byte, cleared like every other pixel
    // array, so a reader taking its first byte sees black.
    img->pixels = (unsigned char*)plg_Alloc(n ? n : 1);
    memset(img->pixels, 0, n ? n : 1);
    img->width = w;
    img->height = h;
    return img;
}

int gfx_Done(Gfx* img)
{
    free(img->pixels);
    free(img);
    return 1;
}

int gfx_Resize(Gfx* src, Gfx* dst)
{
    // An empty source has no nearest pixel: the result is black.
    if (src->width == 0 || src->height == 0) {
        memset(dst->pixels, 0, (size_t)dst->width * dst->height);
        return 1;
    }
    // The ratios are kept in extended precision, as the x87 code that first
    // drew these pictures did; a double would pick other pixels at some sizes.
    long double xr = (long double)src->width / dst->width;
    long double yr = (long double)src->height / dst->height;
    for (int y = 0; y < dst->height; y++) {
        const unsigned char* srow = src->pixels + (size_t)(int)(y * yr) * src->width;
        unsigned char* drow = dst->pixels + (size_t)y * dst->width;
        for (int x = 0; x < dst->width; x++) drow[x] = srow[(int)(x * xr)];
    }
    return 1;
}

int gfx_Blit(Gfx* src, Gfx* dst, int sx, int sy, int dx, int dy, int w, int h)
{
    int sw = src->width, sh = src->height, dw = dst->width, dh = dst->height;
    if (sx > sw || sy > sh || dx > dw || dy > dh) return 0;
    // A negative source start shifts where the block lands; a negative
    // destination start cuts the source instead. Neither shrinks w or h here.
    if (sx < 0) { dx -= sx; sx = 0; }
    if (sy < 0) { dy -= sy; sy = 0; }
    if (dx < 0) { sx -= dx; dx = 0; }
    if (dy < 0) { sy -= dy; dy = 0; }
    if (w + sx > sw) w = sw - sx;
    if (h + sy > sh) h = sh - sy;
    if (w + dx > dw) w = dw - dx;
    if (h + dy > dh) h = dh - dy;
    if (sx > sw || sy > sh || dx > dw || dy > dh) return 0;
    if (w <= 0) return 1;
    for (int r = 0; r < h; r++)
        memcpy(dst->pixels + (size_t)(dy + r) * dw + dx, src->pixels + (size_t)(sy + r) * sw + sx, w);
    return 1;
}
