// Zoomer: a rotozoomer in 8.8 fixed point. Four sines per request set the
// steps along a row and from row to row; each pixel then costs two additions
// and one lookup. Positions wrap as 32-bit ints do, and the lookup index wraps
// at 16 bits, so a column past 255 carries into the next texture row.
#include "zoomer.h"

#include <climits>
#include <cmath>

#include "convert.h"
#include "program.h"
#include "pull.h"

Zoomer::Zoomer(Script* s, PlugIn* next) : Stream(s, next)
{
    plg_Printf(" -> %s:%s(%s) ", s->label, s->type, s->params);
    in = s->plg_Parse(" in=");
    tex = s->plg_Parse(" tex=");
    x = s->plg_Parse(" x=", 0);
    y = s->plg_Parse(" y=", 0);
    scale = s->plg_Parse(" scale=", 256);
    rot = s->plg_Parse(" rot=", 0);
    plg_Printf("\n");
}

// a * b as 32-bit ints multiply: wraps, never traps.
static inline int mul_Wrap(int a, int b)
{
    return (int)((unsigned)a * (unsigned)b);
}

// 256 sin and cos in extended precision, truncated: the steps of a quarter
// turn (255, not 256) depend on it. An angle that is not finite (a rot= past
// the float range) has no sine: it gives INT_MIN, as the scripts' own
// conversion does, and the steps then wrap like any other huge value.
static inline int trunc_256(long double v)
{
    return std::isnan(v) ? INT_MIN : (int)v;
}

static inline int sin_256(long double a)
{
    return trunc_256(256 * sinl(a));
}

static inline int cos_256(long double a)
{
    return trunc_256(256 * cosl(a));
}

static void draw_Rows(unsigned char* I, const unsigned char* T, int w, int h, unsigned u0, unsigned v0, int du,
                      int dv, int ru, int rv)
{
    for (int r = 0; r < h; r++) {
        unsigned u = u0 + (unsigned)mul_Wrap(r, ru), v = v0 + (unsigned)mul_Wrap(r, rv);
        unsigned char* row = I + (long)r * w;
        for (int c = 0; c < w; c++) {
            u += (unsigned)du;
            v += (unsigned)dv;
            row[c] = T[((u >> 8) + (v & ~255u)) & 65535];
        }
    }
}

Gfx* Zoomer::Plug(int w, int h)
{
    Gfx* T = plg_Pull(this, tex, 256, 256);
    Gfx* I = plg_Pull(this, in, w, h);
    float a = (float)((long double)plg_Value(rot) * prog_ZoomUnit);
    int X = plg_Int(plg_Value(x));
    int Y = plg_Int(plg_Value(y));
    int Z = plg_Int(plg_Value(scale));
    int sa = sin_256(a), ca = cos_256(a);
    int sb = sin_256(a + (long double)prog_QuarterTurn), cb = cos_256(a + (long double)prog_QuarterTurn);
    int du = mul_Wrap(ca, Z) >> 8, dv = mul_Wrap(sa, Z) >> 8;
    int ru = mul_Wrap(cb, Z) >> 8, rv = mul_Wrap(sb, Z) >> 8;
    unsigned u0 = (unsigned)mul_Wrap(X, 256) - (unsigned)(mul_Wrap(du, w) / 2) - (unsigned)(mul_Wrap(ru, h) / 2);
    unsigned v0 = (unsigned)mul_Wrap(Y, 256) - (unsigned)(mul_Wrap(dv, w) / 2) - (unsigned)(mul_Wrap(rv, h) / 2);
    draw_Rows(I->pixels, T->pixels, w, h, u0, v0, du, dv, ru, rv);
    return I;
}
