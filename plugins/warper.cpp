// Warper: checks the shading type, pulls the target and a 256 by 256
// texture, asks its values and lets run_Warper draw. The destructor releases
// the mapper module's shared grid and tables.
#include "warper.h"

#include "convert.h"
#include "mapper.h"
#include "pull.h"

Warper::Warper(Script* s, PlugIn* next) : Stream(s, next)
{
    plg_Printf(" -> %s:%s(%s) ", s->label, s->type, s->params);
    in = s->plg_Parse(" in=");
    tex = s->plg_Parse(" tex=");
    x = s->plg_Parse(" x=", 0);
    y = s->plg_Parse(" y=", 0);
    dx = s->plg_Parse(" dx=", 0);
    dy = s->plg_Parse(" dy=", 0);
    amp = s->plg_Parse(" amp=", 0);
    type = s->plg_Parse(" type=", 0);
    plg_Printf("\n");
}

Gfx* Warper::Plug(int w, int h)
{
    int t = plg_Int(plg_Value(type));
    if (t != 0 && t != 1) Error("unknown shading type");
    Gfx* target = plg_Pull(this, in, w, h);
    Gfx* texture = plg_Pull(this, tex, 256, 256);
    float vx = plg_Value(x), vy = plg_Value(y);
    float vdx = plg_Value(dx), vdy = plg_Value(dy);
    float vamp = plg_Value(amp);
    return run_Warper(vx, vy, vdx, vdy, vamp, t, texture, target);
}

Warper::~Warper()
{
    map_Done();
}
