// Mirror (keyword "mirror"): fills the image of " in=" with mirrored copies
// of the image of " tex=": level 0 top to bottom, 1 left to right, 2 into four
// quadrants, 3 upside down. The texture is pulled at the size the level needs.
#pragma once

#include "morvek.h"

class Mirror : public Stream {
public:
    PlugIn* in;
    PlugIn* tex;
    PlugIn* level;

    Mirror(Script* s, PlugIn* next);
    using Stream::Plug;
    Gfx* Plug(int w, int h) override;
};
