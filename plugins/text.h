// Text (keyword "text" in version 0.7; version 0.9 builds the class but no
// keyword reaches it): one line of text in a bitmap font, drawn in one ink
// level into the image of " in=", left, right or centre aligned at a
// position that its inputs may move every frame.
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

    Text(Script* s, PlugIn* next);   // version 0.7 and 0.9 each have their own (text_load.cpp)
    using Stream::Plug;
    Gfx* Plug(int w, int h) override;
    ~Text() override;

    // For the constructors, once the font is read:
    void keep_Text(const char* str);   // copies the text and measures its width
    void read_Inputs(Script* s);       // " in=" to " space=", in that order
};

// Reads a font (blank width, height, 256 glyph records) from f, taking at
// most `limit` bytes (-1: up to the end of the file). Returns 1, or 0 with
// nothing kept when the glyph records run past the limit.
int text_ReadFont(FILE* f, long limit, int* blank, int* height, unsigned char widths[256],
                  unsigned char* glyphs[256]);
