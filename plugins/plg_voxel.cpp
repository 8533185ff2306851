// Voxel: builds the (shared) landscape maps anew at construction, then each
// request pulls the target, asks its six values and lets run_Voxel draw.
#include "plg_voxel.h"

#include "pull.h"
#include "voxel.h"

Voxel::Voxel(Script* s, PlugIn* next) : Stream(s, next)
{
    plg_Printf(" -> %s:%s(%s) ", s->label, s->type, s->params);
    in = s->plg_Parse(" in=");
    r = s->plg_Parse(" r=", 255);
    g = s->plg_Parse(" g=", 255);
    b = s->plg_Parse(" b=", 255);
    x = s->plg_Parse(" x=", 0);
    y = s->plg_Parse(" y=", 0);
    a = s->plg_Parse(" a=", 0);
    plg_Printf("\n");
    voxel_Prepare();
}

Gfx* Voxel::Plug(int w, int h)
{
    Gfx* target = plg_Pull(this, in, w, h);
    float vr = plg_Value(r), vg = plg_Value(g), vb = plg_Value(b);
    float vx = plg_Value(x), vy = plg_Value(y), va = plg_Value(a);
    return run_Voxel(vx, vy, va, vr, vg, vb, target);
}
