// Text (keyword "text"): one line of text in a bitmap font from the data
// pack, drawn in one ink level into the image of " in=", left, right or
// centre aligned at a position that its inputs may move every frame.
// text_ReadFont is the font file reader on its own, for the tests.
#pragma once

#include <cstdio>

#include "morvek.h"

class Text : public Stream {
public:
    PlugIn* in;
    PlugIn *x, *y, *r, *g, *b, *org, *space;
    unsigned char* glyphs[256];   // width x height bytes each, null when empty
    unsigned char widths[256];
    char* text;
    int blank;       // advance of an empty glyph
    int height;      // rows of every glyph
    int length;      // characters of text
    int textWidth;   // sum of the advances without spacing

    Text(Script* s, PlugIn* next);
    using Stream::Plug;
    Gfx* Plug(int w, int h) override;
    ~Text() override;
};

// Reads a font (blank width, height, 256 glyph records) from f, taking at
// most `limit` bytes (-1: up to the end of the file). Returns 1, or 0 with
// nothing kept when the glyph records run past the limit.
int text_ReadFont(FILE* f, long limit, int* blank, int* height, unsigned char widths[256],
                  unsigned char* glyphs[256]);
