// Image copies: nearest-neighbour resize and clipped blit. They read only
// the width, the height and the pixels, so version 0.9 builds them unchanged
// on its own image record.
#include <cstring>

#include "gfx.h"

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

int gfx_Blit(Gfx* src, Gfx* dst, int src_x, int src_y, int dst_x, int dst_y, int width, int height)
{
    // Positions and sizes come from scripts and may lie anywhere in the int
    // range, so the clipping runs in 64 bits, where none of its steps can
    // overflow; what survives it lies inside both images.
    long long sw = src->width, sh = src->height, dw = dst->width, dh = dst->height;
    long long sx = src_x, sy = src_y, dx = dst_x, dy = dst_y, w = width, h = height;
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
    // A window cuts its block from the very image it draws into, so the
    // rows may overlap.
    for (long long r = 0; r < h; r++)
        memmove(dst->pixels + (dy + r) * dw + dx, src->pixels + (sy + r) * sw + sx, (size_t)w);
    return 1;
}
