// "screen": the end of every graph. Pulls its input at its own size and
// presents it with the current shade; the warm-up pull (width 0) presents
// nothing. Its destructor closes the display.
#pragma once

#include "morvek.h"

class Screen : public Stream {
public:
    PlugIn* in;
    int xres, yres;
    int x, y, w, h;   // the region handed to the display glue

    Screen(Script* s, PlugIn* next);
    using Stream::Plug;
    Gfx* Plug(int w, int h) override;
    ~Screen() override;
};
