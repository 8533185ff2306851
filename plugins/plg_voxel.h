// Voxel (keyword "voxel"): the voxel landscape seen from (" x=", " y=") along
// angle " a=", drawn into the image of " in=" (header named apart from the
// renderer's voxel.h, which the flat include path would find first).
#pragma once

#include "morvek.h"

class Voxel : public Stream {
public:
    PlugIn* in;
    PlugIn *r, *g, *b;
    PlugIn *x, *y, *a;

    Voxel(Script* s, PlugIn* next);
    using Stream::Plug;
    Gfx* Plug(int w, int h) override;
};
