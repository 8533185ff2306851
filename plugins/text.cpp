// Text: the font reader and the drawing, which both engine versions keep.
// Every request draws the text's ink pixels, clipped to the image, into the
// image that " in=" returns. Positions follow the script's int arithmetic,
// wrapping where it overflows. Construction, which differs by where the
// font comes from, is in text_load.cpp of each version.
#include "text.h"

#include <cstdlib>
#include <cstring>

#include "convert.h"
#include "fatal.h"
#include "pull.h"

// Reads n bytes within the budget (-1: none); false when it or the file ends first.
static bool read_Bytes(FILE* f, long* budget, unsigned char* out, long n)
{
    if (*budget >= 0 && *budget < n) return false;
    if ((long)fread(out, 1, (size_t)n, f) != n) return false;
    if (*budget >= 0) *budget -= n;
    return true;
}

static bool read_Glyphs(FILE* f, long* budget, int height, unsigned char widths[256], unsigned char* glyphs[256])
{
    for (int c = 0; c < 256; c++) {
        if (!read_Bytes(f, budget, &widths[c], 1)) return false;
        if (widths[c] == 0) continue;
        long n = (long)widths[c] * height;
        glyphs[c] = (unsigned char*)plg_Alloc((unsigned long)n);
        if (!read_Bytes(f, budget, glyphs[c], n)) return false;
    }
    return true;
}

int text_ReadFont(FILE* f, long limit, int* blank, int* height, unsigned char widths[256],
                  unsigned char* glyphs[256])
{
    memset(glyphs, 0, 256 * sizeof glyphs[0]);
    memset(widths, 0, 256);
    unsigned char head[2];
    if (!read_Bytes(f, &limit, head, 2)) return 0;
    *blank = head[0];
    *height = head[1];
    if (read_Glyphs(f, &limit, *height, widths, glyphs)) return 1;
    for (int c = 0; c < 256; c++) free(glyphs[c]);
    memset(glyphs, 0, 256 * sizeof glyphs[0]);
    return 0;
}

void Text::keep_Text(const char* str)
{
    length = (int)strlen(str);
    text = (char*)memcpy(plg_Alloc((unsigned long)length + 1), str, (size_t)length + 1);
    textWidth = 0;
    for (int i = 0; i < length; i++) {
        int wc = widths[(unsigned char)text[i]];
        textWidth += (wc ? wc : blank) + 1;
    }
}

void Text::read_Inputs(Script* s)
{
    in = s->plg_Parse(" in=");
    x = s->plg_Parse(" x=", 255);
    y = s->plg_Parse(" y=", 255);
    r = s->plg_Parse(" r=", 255);
    g = s->plg_Parse(" g=", 255);
    b = s->plg_Parse(" b=", 255);
    org = s->plg_Parse(" org=", 0);
    space = s->plg_Parse(" space=", 0);
}

// int arithmetic that wraps instead of overflowing.
static int wrap(long long v)
{
    return (int)(unsigned)(unsigned long long)v;
}

// Ink pixels of one glyph whose top left corner is (X, Y), clipped to img.
static void draw_Glyph(Gfx* img, const unsigned char* glyph, int wc, int height, int X, int Y, unsigned char ink)
{
    long long w = img->width, h = img->height;
    long long i0 = X < 0 ? -(long long)X : 0, i1 = wc < w - X ? wc : w - X;
    long long j0 = Y < 0 ? -(long long)Y : 0, j1 = height < h - Y ? height : h - Y;
    for (long long j = j0; j < j1; j++)
        for (long long i = i0; i < i1; i++)
            if (glyph[j * wc + i]) img->pixels[(Y + j) * w + X + i] = ink;
}

Gfx* Text::Plug(int w, int h)
{
    Gfx* img = plg_Pull(this, in, w, h);
    int origin = plg_Int(plg_Value(org));
    plg_Value(r);
    plg_Value(g);
    unsigned char ink = (unsigned char)plg_Int(plg_Value(b));
    int X = plg_Int(plg_Value(x));
    int Y = plg_Int(plg_Value(y));
    int S = plg_Int(plg_Value(space));
    int extent = wrap((long long)textWidth + (long long)(length - 1) * S);
    if (origin == 1) X = wrap((long long)X - extent);
    else if (origin == 2) X = wrap((long long)X - extent / 2);
    else if (origin != 0) Error("unknown text origin");
    for (int k = 0; k < length; k++) {
        unsigned char c = (unsigned char)text[k];
        int wc = widths[c];
        if (wc) draw_Glyph(img, glyphs[c], wc, height, X, Y, ink);
        X = wrap((long long)X + (wc ? wc : blank) + S + 1);
    }
    return img;
}

Text::~Text()
{
    for (int c = 0; c < 256; c++) free(glyphs[c]);
    free(text);
}
