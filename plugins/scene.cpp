// Scene: loads its world and camera path into its slot at construction (a
// missing or damaged one is fatal), then each request pulls the target, asks
// the fields of view and the frame, and lets run_Scene draw over it. The
// world shows only with a positive " xfov=" and a negative " yfov=".
#include "scene.h"

#include <cstdio>

#include "convert.h"
#include "pull.h"
#include "view.h"

Scene::Scene(Script* s, PlugIn* next) : Stream(s, next)
{
    char world[256], keys[256];
    snprintf(world, sizeof world, "%s", s->str_Parse(" b3d="));
    snprintf(keys, sizeof keys, "%s", s->str_Parse(" key="));
    plg_Printf(" -> %s:%s(%s) ", s->label, s->type, s->params);
    plg_Printf("-> (%s)+(%s)\n", world, keys);
    idx = plg_Int(s->num_Parse(" idx=", 0));
    if (idx < 0 || idx >= kSceneSlots) Script::Error("scene slot %d is outside 0..%d", idx, kSceneSlots - 1);
    if (!init_Scene(idx, world, keys)) Script::Error("3d scene '%s' or keyframer '%s' not found", world, keys);
    in = s->plg_Parse(" in=");
    xfov = s->plg_Parse(" xfov=", 320);
    yfov = s->plg_Parse(" yfov=", 320);
    frame = s->plg_Parse(" frame=", 0);
}

Gfx* Scene::Plug(int w, int h)
{
    Gfx* target = plg_Pull(this, in, w, h);
    float vy = plg_Value(yfov), vx = plg_Value(xfov), vf = plg_Value(frame);
    run_Scene(idx, vf, vx, vy, target->pixels, w, h);
    return target;
}
