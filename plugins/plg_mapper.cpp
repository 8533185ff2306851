// Mapper: checks the shape type, pulls the target and a 256 by 256 texture,
// asks its values and lets run_Mapper draw. The destructor releases the
// mapper module's shared grid and tables.
#include "plg_mapper.h"

#include "convert.h"
#include "mapper.h"
#include "pull.h"

Mapper::Mapper(Script* s, PlugIn* next) : Stream(s, next)
{
    plg_Printf(" -> %s:%s(%s) ", s->label, s->type, s->params);
    in = s->plg_Parse(" in=");
    tex = s->plg_Parse(" tex=");
    x = s->plg_Parse(" x=", 0);
    y = s->plg_Parse(" y=", 0);
    z = s->plg_Parse(" z=", 0);
    a = s->plg_Parse(" a=", 0);
    b = s->plg_Parse(" b=", 0);
    c = s->plg_Parse(" c=", 0);
    fov = s->plg_Parse(" fov=", 128);
    hskew = s->plg_Parse(" hskew=", 0);
    vskew = s->plg_Parse(" vskew=", 0);
    type = s->plg_Parse(" type=", 1);
    plg_Printf("\n");
}

Gfx* Mapper::Plug(int w, int h)
{
    int t = plg_Int(plg_Value(type));
    if (t < 0 || t > 5) Error("unknown mapper type");
    Gfx* target = plg_Pull(this, in, w, h);
    Gfx* texture = plg_Pull(this, tex, 256, 256);
    float vx = plg_Value(x), vy = plg_Value(y), vz = plg_Value(z);
    float va = plg_Value(a), vb = plg_Value(b), vc = plg_Value(c);
    float vfov = plg_Value(fov), vh = plg_Value(hskew), vv = plg_Value(vskew);
    return run_Mapper(vx, vy, vz, va, vb, vc, vfov, vh, vv, t, texture, target);
}

Mapper::~Mapper()
{
    map_Done();
}
