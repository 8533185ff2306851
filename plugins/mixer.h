// Mixer (keyword "mixer"): combines the images of " in=", " tex=" and
// " bump=" pixel by pixel, or filters " in=", by the operation number " op=";
// " int=" is the operation's intensity, pass count or displacement factor.
// Operations 0 to 12 and 21 are those of both engine versions; each version
// answers the other numbers in its own mixer_more.cpp.
#pragma once

#include "morvek.h"

class Mixer : public Stream {
public:
    PlugIn* in;
    PlugIn* tex;
    PlugIn* bump;
    PlugIn* op;
    PlugIn* Int;

    Mixer(Script* s, PlugIn* next);
    using Stream::Plug;
    Gfx* Plug(int w, int h) override;

private:
    Gfx* filter(int o, int w, int h);
    Gfx* combine(int o, int w, int h);
    Gfx* more(int o, int w, int h);   // the numbers outside 0..12 and 21
};
