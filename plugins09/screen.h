// "screen" of version 0.9: the end of every scene's graph. Pulls its input at
// its own size and presents it through its palette file; the fade level
// shifts the palette, which reaches the console only while it is not 0. The
// warm-up pull (width 0) presents nothing; the driver closes the console.
#pragma once

#include "morvek.h"
#include "pal.h"

class Screen : public Stream {
public:
    PlugIn* in;
    int xres, yres;
    int bits, x, y, w, h;   // read and kept; they select nothing
    GfxPal* pal;            // lives until the program ends

    Screen(Script* s, PlugIn* next);
    using Stream::Plug;
    Gfx* Plug(int w, int h) override;
};
