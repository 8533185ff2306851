// Scene (keyword "scene"): a BSP world (" b3d=") seen along a keyframer
// camera path (" key=") at frame " frame=", drawn over the image of " in="
// through the renderer's scene slot " idx=" (0..9, shared by number).
#pragma once

#include "morvek.h"

class Scene : public Stream {
public:
    PlugIn* in;
    PlugIn *xfov, *yfov;
    PlugIn* frame;
    int idx;

    Scene(Script* s, PlugIn* next);
    using Stream::Plug;
    Gfx* Plug(int w, int h) override;
};
