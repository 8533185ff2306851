// Mixer operations that version 0.9 adds: 13 bump (operation 8 under a new
// number), 14 blocks and 17 darken. Every other number outside 0..12 and 21,
// 15, 16, 18, 19 and 20 among them, is an unknown operation.
#include <algorithm>

#include "convert.h"
#include "mixer.h"
#include "pull.h"

// 17: I = I - ((T k) >> 8), below 0 held at 0, the low 8 bits stored; the
// product wraps as a 32-bit int does, as in the additive operation 3.
static void darken_Op(Gfx* I, const Gfx* T, int k)
{
    unsigned char* ip = I->pixels;
    const unsigned char* tp = T->pixels;
    size_t n = (size_t)I->width * I->height;
    for (size_t p = 0; p < n; p++) {
        int v = ip[p] - ((int)((unsigned)tp[p] * (unsigned)k) >> 8);
        ip[p] = (unsigned char)(v < 0 ? 0 : v);
    }
}

// The average of T over the block (x0, y0) .. (x1, y1), ends excluded.
static int block_Average(const Gfx* T, int x0, int y0, int x1, int y1)
{
    long long sum = 0;
    for (int y = y0; y < y1; y++) {
        const unsigned char* row = T->pixels + (size_t)y * T->width;
        for (int x = x0; x < x1; x++) sum += row[x];
    }
    return (int)(sum / ((long long)(x1 - x0) * (y1 - y0)));
}

// 14: the image cut into k x k blocks from the top left, those at the right
// and bottom edges clipped; each block of I takes the average of the same
// block of T.
static void blocks_Op(Gfx* I, const Gfx* T, int k)
{
    int w = I->width, h = I->height;
    for (int y0 = 0; y0 < h; y0 += std::min(k, h - y0)) {
        int y1 = y0 + std::min(k, h - y0);
        for (int x0 = 0; x0 < w; x0 += std::min(k, w - x0)) {
            int x1 = x0 + std::min(k, w - x0);
            unsigned char v = (unsigned char)block_Average(T, x0, y0, x1, y1);
            for (int y = y0; y < y1; y++) std::fill_n(I->pixels + (size_t)y * w + x0, x1 - x0, v);
        }
    }
}

Gfx* Mixer::more(int o, int w, int h)
{
    if (o == 13) return combine(8, w, h);
    if (o != 14 && o != 17) Error("unknown operation request");
    Gfx* T = plg_Pull(this, tex, w, h);
    Gfx* I = plg_Pull(this, in, w, h);
    int k = plg_Int(plg_Value(Int));
    if (o == 14) blocks_Op(I, T, std::max(k, 1));
    else darken_Op(I, T, k);
    return I;
}
