// "texture": a still picture (from the data pack in version 0.7, from a
// plain file in version 0.9), rescaled to the size each request asks for;
// the rescaled images are kept per size (see ImageSet).
#pragma once

#include "morvek.h"

class Texture : public Stream {
public:
    Gfx* picture;       // the current image, one of `pictures`
    ImageSet pictures;  // the loaded picture and its rescaled copies

    Texture(Script* s, PlugIn* next);
    using Stream::Plug;
    Gfx* Plug(int w, int h) override;
};
