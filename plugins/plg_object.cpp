// Object: loads its mesh (fatal when missing or damaged) and its bump
// picture (optional, rescaled to 256 by 256, kept only as a bump table) at
// construction; each request checks the shading mode, pulls the target and
// a 256 by 256 texture, asks its values and lets run_Object draw.
#include "plg_object.h"

#include <cstdio>

#include "convert.h"
#include "pull.h"

// The bump table of a height picture of any size, by way of 256 by 256.
static Gfx* bump_From(Gfx* picture)
{
    if (picture->width != 256 || picture->height != 256) {
        Gfx* scaled = gfx_Init(256, 256);
        gfx_Resize(picture, scaled);
        gfx_Done(picture);
        picture = scaled;
    }
    Gfx* table = vec_BumpTable(picture);
    gfx_Done(picture);
    return table;
}

Object::Object(Script* s, PlugIn* next) : Stream(s, next), mesh(nullptr), bumpTable(nullptr)
{
    plg_Printf(" -> %s:%s(%s) ", s->label, s->type, s->params);
    char name[256], bump[256];
    snprintf(name, sizeof name, "%s", s->str_Parse(" obj="));
    snprintf(bump, sizeof bump, "%s", s->str_Parse(" bump="));
    mesh = vec_Load(name);
    Gfx* picture = gfx_Load(bump);
    if (!mesh) Script::Error("object '%s' not found", name);
    if (picture) {
        bumpTable = bump_From(picture);
        plg_Printf("-> (%s,%s)\n", name, bump);
    } else {
        plg_Printf("-> (%s)\n", name);
    }
    in = s->plg_Parse(" in=");
    tex = s->plg_Parse(" tex=");
    x = s->plg_Parse(" x=", 0);
    y = s->plg_Parse(" y=", 0);
    z = s->plg_Parse(" z=", 0);
    rr = s->plg_Parse(" rr=", 255);
    gg = s->plg_Parse(" gg=", 255);
    bb = s->plg_Parse(" bb=", 255);
    a = s->plg_Parse(" a=", 0);
    b = s->plg_Parse(" b=", 0);
    c = s->plg_Parse(" c=", 0);
    skew = s->plg_Parse(" skew=", 128);
    type = s->plg_Parse(" type=", 1);
}

Gfx* Object::Plug(int w, int h)
{
    int t = plg_Int(plg_Value(type));
    if (t < 0 || t > 9) Error("unknown shading");
    Gfx* target = plg_Pull(this, in, w, h);
    Gfx* texture = plg_Pull(this, tex, 256, 256);
    int vr = plg_Int(plg_Value(rr)), vg = plg_Int(plg_Value(gg)), vb = plg_Int(plg_Value(bb));
    float vx = plg_Value(x), vy = plg_Value(y), vz = plg_Value(z);
    float va = plg_Value(a), vbeta = plg_Value(b), vc = plg_Value(c);
    float fov = plg_Value(skew);
    return run_Object(mesh, fov, t, vx, vy, vz, vr, vg, vb, va, vbeta, vc, bumpTable, texture, target);
}

Object::~Object()
{
    vec_Done(mesh);
    if (bumpTable) gfx_Done(bumpTable);
}
