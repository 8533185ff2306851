// "texture": a still picture (from the data pack in version 0.7, from a
// plain file in version 0.9), rescaled in place to the size each request
// asks for.
#pragma once

#include "morvek.h"

class Texture : public Stream {
public:
    Gfx* picture;
    Gfx* replaced;   // the picture the last change of size replaced, kept as a layer keeps it

    Texture(Script* s, PlugIn* next);
    using Stream::Plug;
    Gfx* Plug(int w, int h) override;
    ~Texture() override;
};
