// Pulling an input image for an effect. The request goes through plg_Stream,
// so a graph that nests without end is caught, and the answer is held to the
// size contract: an input that returns no image (a Screen) or one of another
// size ends the program with a clear message instead of a stray access.
#pragma once

#include "plugin.h"

inline Gfx* plg_Pull(PlugIn* self, PlugIn* input, int w, int h)
{
    Gfx* g = plg_Stream(input, w, h);
    if (!g || g->width != w || g->height != h) self->Error("input stream returned no image of the requested size");
    return g;
}
