// Light (keyword "light"): a light blob around (" x=", " y=") painted over
// or, for types 3 to 5, added to the image of " in=".
#pragma once

#include "morvek.h"

class Light : public Stream {
public:
    PlugIn* in;
    PlugIn *x, *y;
    PlugIn *r, *g, *b;
    PlugIn* i;
    PlugIn* type;

    Light(Script* s, PlugIn* next);
    using Stream::Plug;
    Gfx* Plug(int w, int h) override;
    ~Light() override;
};
