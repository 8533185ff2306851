// Mirror: copies a half- or quarter-size texture into the target with its
// mirror images. With an odd width the middle column, with an odd height the
// middle row (levels 0 and 2) keeps the target's pixels: the texture has no
// pixels for them.
#include "mirror.h"

#include <cstring>

#include "convert.h"
#include "pull.h"

Mirror::Mirror(Script* s, PlugIn* next) : Stream(s, next)
{
    plg_Trace(s);
    in = s->plg_Parse(" in=");
    tex = s->plg_Parse(" tex=");
    level = s->plg_Parse(" level=", 2);
    plg_Printf("\n");
}

// The texture's rows on top, then the same rows again in reverse order.
static void mirror_Rows(unsigned char* I, const unsigned char* T, int w, int h)
{
    size_t rows = (size_t)(h / 2);
    memcpy(I, T, rows * w);
    for (size_t r = 0; r < rows; r++) memcpy(I + (h - 1 - r) * (size_t)w, T + r * w, w);
}

static void mirror_Columns(unsigned char* I, const unsigned char* T, int w, int h)
{
    int tw = w / 2;
    for (long r = 0; r < h; r++)
        for (int x = 0; x < tw; x++) {
            unsigned char v = T[r * tw + x];
            I[r * w + w - 1 - x] = v;
            I[r * w + x] = v;
        }
}

static void mirror_Quadrants(unsigned char* I, const unsigned char* T, int w, int h)
{
    int tw = w / 2;
    long n = (long)w * h;
    for (long r = 0; r < h / 2; r++)
        for (int x = 0; x < tw; x++) {
            unsigned char v = T[r * tw + x];
            I[n - 1 - r * w - x] = v;
            I[n - w - r * w + x] = v;
            I[r * w + w - 1 - x] = v;
            I[r * w + x] = v;
        }
}

// Row r of the target is row h - 1 - r of the texture, copied from the top
// down; a texture that is the target itself ends up mirrored about its middle.
static void flip_Rows(unsigned char* I, const unsigned char* T, int w, int h)
{
    for (long r = 0; r < h; r++) memmove(I + r * w, T + (h - 1 - r) * (long)w, w);
}

Gfx* Mirror::Plug(int w, int h)
{
    int l = plg_Int(plg_Value(level));
    if (l < 0 || l > 3) Error("unknown level request");
    int tw = (l == 1 || l == 2) ? w / 2 : w;
    int th = (l == 0 || l == 2) ? h / 2 : h;
    Gfx* T = plg_Pull(this, tex, tw, th);
    Gfx* I = plg_Pull(this, in, w, h);
    switch (l) {
    case 0: mirror_Rows(I->pixels, T->pixels, w, h); break;
    case 1: mirror_Columns(I->pixels, T->pixels, w, h); break;
    case 2: mirror_Quadrants(I->pixels, T->pixels, w, h); break;
    case 3: flip_Rows(I->pixels, T->pixels, w, h); break;
    }
    return I;
}
