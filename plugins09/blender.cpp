// Blender: the animation file of ani= (relative to the scene's directory)
// must load, pictures and all, or the scene stops at construction. Every
// request asks frame, y and x anew and draws over in's image in place.
#include "blender.h"

#include <cstdio>

#include "convert.h"
#include "pull.h"

Blender::Blender(Script* s, PlugIn* next) : Stream(s, next), anim(nullptr)
{
    plg_Printf(" \376 %s:%s ", s->label, s->type);
    char name[256];
    snprintf(name, sizeof name, "%s", s->str_Parse(" ani="));
    anim = ani_Load(name);
    if (!anim) Script::Error("animation %s not found", name);
    plg_Printf("-> (%s)\n", name);
    in = s->plg_Parse(" in=");
    frame = s->plg_Parse(" frame=", 0);
    x = s->plg_Parse(" x=", 0);
    y = s->plg_Parse(" y=", 0);
}

Gfx* Blender::Plug(int w, int h)
{
    Gfx* image = plg_Pull(this, in, w, h);
    float t = plg_Value(frame);
    int iy = plg_Int(plg_Value(y));
    int ix = plg_Int(plg_Value(x));
    return ani_Draw(anim, ix, iy, t, image);
}

Blender::~Blender()
{
    ani_Done(anim);
}
