// Light: checks the light type, pulls the target, asks its values as ints
// and lets run_Light draw. The destructor releases the mapper module's
// shared grid and tables.
#include "light.h"

#include "convert.h"
#include "mapper.h"
#include "pull.h"

Light::Light(Script* s, PlugIn* next) : Stream(s, next)
{
    plg_Printf(" -> %s:%s(%s) ", s->label, s->type, s->params);
    in = s->plg_Parse(" in=");
    x = s->plg_Parse(" x=", 0);
    y = s->plg_Parse(" y=", 0);
    r = s->plg_Parse(" r=", 255);
    g = s->plg_Parse(" g=", 255);
    b = s->plg_Parse(" b=", 255);
    i = s->plg_Parse(" i=", 255);
    type = s->plg_Parse(" type=", 2);
    plg_Printf("\n");
}

Gfx* Light::Plug(int w, int h)
{
    int t = plg_Int(plg_Value(type));
    if (t < 0 || t > 5) Error("unknown light type");
    Gfx* target = plg_Pull(this, in, w, h);
    int vx = plg_Int(plg_Value(x)), vy = plg_Int(plg_Value(y));
    int vr = plg_Int(plg_Value(r)), vg = plg_Int(plg_Value(g)), vb = plg_Int(plg_Value(b));
    int vi = plg_Int(plg_Value(i));
    return run_Light(vx, vy, vr, vg, vb, vi, t, target);
}

Light::~Light()
{
    map_Done();
}
