// Mapper (keyword "mapper"): textured planes, tunnel or sphere ray-cast over
// the image of " in=" with the texture of " tex=" (header named apart from
// the renderer's mapper.h, which the flat include path would find first).
#pragma once

#include "morvek.h"

class Mapper : public Stream {
public:
    PlugIn* in;
    PlugIn* tex;
    PlugIn *x, *y, *z;
    PlugIn *a, *b, *c;
    PlugIn* fov;
    PlugIn *hskew, *vskew;
    PlugIn* type;

    Mapper(Script* s, PlugIn* next);
    using Stream::Plug;
    Gfx* Plug(int w, int h) override;
    ~Mapper() override;
};
