// Blender (keyword "blender"): draws a sprite animation, loaded once when
// the plug-in is built, into the image of in= at the fractional key frame=,
// offset by x= and y=, and returns that image.
#pragma once

#include "morvek.h"
#include "sprite.h"

class Blender : public Stream {
public:
    PlugIn* in;
    PlugIn *frame, *x, *y;
    Animation* anim;   // owned

    Blender(Script* s, PlugIn* next);
    using Stream::Plug;
    Gfx* Plug(int w, int h) override;
    ~Blender() override;
};
