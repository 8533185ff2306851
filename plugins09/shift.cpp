// Shift: every request reads its offsets anew, reduces them into the image
// (a negative offset turns the other way) and copies each row or column
// block as two pieces, the part after the offset first. A request of width
// or height 0 returns in's image untouched.
#include "shift.h"

#include <cstring>

#include "convert.h"
#include "pull.h"

Shift::Shift(Script* s, PlugIn* next) : Stream(s, next)
{
    plg_Printf(" \376 %s:%s ", s->label, s->type);
    plg_Printf("\n");
    in = s->plg_Parse(" in=");
    tex = s->plg_Parse(" tex=");
    type = s->plg_Parse(" type=", 0);
    x1 = s->plg_Parse(" x1=", 0);
    y1 = s->plg_Parse(" y1=", 0);
    x2 = s->plg_Parse(" x2=", 0);
    y2 = s->plg_Parse(" y2=", 0);
}

// v truncated and reduced into 0..n-1.
static int wrap_Offset(float v, int n)
{
    int r = plg_Int(v) % n;
    return r < 0 ? r + n : r;
}

// Row r of dst becomes row r of src turned left by o.
static void turn_Row(unsigned char* dst, const unsigned char* src, int w, int o)
{
    memcpy(dst, src + o, (size_t)(w - o));
    memcpy(dst + w - o, src, (size_t)o);
}

// Columns c0..c0+n-1 of dst become those of src turned up by o.
static void turn_Columns(Gfx* dst, const unsigned char* src, int c0, int n, int o)
{
    const int w = dst->w, h = dst->h;
    for (int r = 0; r < h; r++) {
        int from = r + o < h ? r + o : r + o - h;
        memcpy(dst->pixels + (size_t)r * w + c0, src + (size_t)from * w + c0, (size_t)n);
    }
}

Gfx* Shift::Plug(int w, int h)
{
    Gfx* img = plg_Pull(this, in, w, h);
    Gfx* t = plg_Pull(this, tex, w, h);
    int kind = plg_Int(plg_Value(type));
    float fx1 = plg_Value(x1), fx2 = plg_Value(x2), fy1 = plg_Value(y1), fy2 = plg_Value(y2);
    if (w <= 0 || h <= 0) return img;
    const size_t size = (size_t)w * h;
    const unsigned char* src = t->pixels;
    if (t->pixels == img->pixels) {
        scratch.resize(size);
        memcpy(scratch.data(), src, size);
        src = scratch.data();
    }
    if (kind == 0) {
        // The upper half: rows that start before the middle byte; the lower
        // half as many rows as h / 2 after them (so with a width of 1 and an
        // odd height the last row stays as it was).
        const long long middle = (long long)size / 2;
        const int ox1 = wrap_Offset(fx1, w), ox2 = wrap_Offset(fx2, w);
        int r = 0;
        for (; (long long)r * w < middle; r++) turn_Row(img->pixels + (size_t)r * w, src + (size_t)r * w, w, ox1);
        for (int end = r + h / 2; r < end; r++) turn_Row(img->pixels + (size_t)r * w, src + (size_t)r * w, w, ox2);
    } else {
        const int half = w / 2;
        turn_Columns(img, src, 0, half, wrap_Offset(fy1, h));
        turn_Columns(img, src, half, half, wrap_Offset(fy2, h));
    }
    return img;
}
