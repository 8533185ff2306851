// Shift (keyword "shift"): copies the image of tex= into the image of in=
// with the two halves of the picture rotated by their own offsets, with
// wrap-around: type 0 turns the upper and lower rows sideways (x1=, x2=),
// any other type the left and right columns upwards (y1=, y2=).
#pragma once

#include <vector>

#include "morvek.h"

class Shift : public Stream {
public:
    PlugIn *in, *tex;
    PlugIn *x1, *x2, *y1, *y2, *type;
    // tex's pixels when tex and in give the same image, so that the copy
    // reads the picture as it was; grows with the image, kept between frames.
    std::vector<unsigned char> scratch;

    Shift(Script* s, PlugIn* next);
    using Stream::Plug;
    Gfx* Plug(int w, int h) override;
};
