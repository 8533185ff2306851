// Warper (keyword "warper"): the texture of " tex=" bent with sine waves over
// the image of " in=", plain (type 0) or shaded (type 1).
#pragma once

#include "morvek.h"

class Warper : public Stream {
public:
    PlugIn* in;
    PlugIn* tex;
    PlugIn *x, *y;
    PlugIn *dx, *dy;
    PlugIn* amp;
    PlugIn* type;

    Warper(Script* s, PlugIn* next);
    using Stream::Plug;
    Gfx* Plug(int w, int h) override;
    ~Warper() override;
};
