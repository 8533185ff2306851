// Object (keyword "object"): a shaded 3D mesh from the data pack drawn over
// the image of " in=", with an optional bump picture turned into a bump
// table at construction (header named apart from the renderer's object.h,
// which the flat include path would find first).
#pragma once

#include "morvek.h"
#include "object.h"

class Object : public Stream {
public:
    PlugIn* in;
    PlugIn *rr, *gg, *bb;
    PlugIn* tex;
    PlugIn *x, *y, *z;
    PlugIn *a, *b, *c;
    PlugIn* skew;
    PlugIn* type;
    VecObject* mesh;   // owned
    Gfx* bumpTable;    // owned; null without a bump picture

    Object(Script* s, PlugIn* next);
    using Stream::Plug;
    Gfx* Plug(int w, int h) override;
    ~Object() override;
};
