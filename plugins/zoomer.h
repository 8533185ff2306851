// Zoomer (keyword "zoomer"): draws into the image of " in=" a rotated and
// zoomed view of the 256 x 256 image of " tex=", repeating in every
// direction: texel (x, y) at the centre, " scale=" in 8.8 fixed point
// (256 = one texel per pixel), " rot=" in 256ths of a turn.
#pragma once

#include "morvek.h"

class Zoomer : public Stream {
public:
    PlugIn* in;
    PlugIn* tex;
    PlugIn* x;
    PlugIn* y;
    PlugIn* scale;
    PlugIn* rot;

    Zoomer(Script* s, PlugIn* next);
    using Stream::Plug;
    Gfx* Plug(int w, int h) override;
};
