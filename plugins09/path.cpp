// Path: builds its spline once from " num=", " type=" (asked once) and the
// " y=" list, checking the type before the count; every request evaluates it.
#include "path.h"

#include "convert.h"

Path::Path(Script* s, PlugIn* next)
    : Value(s, next), time(nullptr), org(nullptr), scale(nullptr), type(0), num(0), spline(nullptr)
{
    plg_Trace(s);
    num = plg_Int(s->num_Parse(" num=", 0));
    type = plg_Int(plg_Value(s->plg_Parse(" type=", 0)));
    if (type < 0 || type > 3) Error("unknown spline type");
    if (num <= 2 && type <= 1) Error("minimum for num= of spline control points is 3");
    if (num <= 1) Error("minimum for num= of control points is 2");
    // Past this a float time cannot reach every point.
    if (num > kMaxSplinePoints) Error("maximum for num= of control points is 16777216");
    spline = gfx_InitSpline(num, type, s->lst_Parse(" y="));
    plg_Printf("-> (%d)\n", num);
    time = s->plg_Parse(" time=", 0);
    org = s->plg_Parse(" org=", 0);
    scale = s->plg_Parse(" scale=", 1);
}

float Path::Plug()
{
    // A cycle back from the " type=" request or from an input's own
    // construction reaches this path before its last input is read.
    if (!scale) Error("path asked for a value while it is being built");
    float v = gfx_CalcSpline(spline, type, plg_Value(time));
    float sc = plg_Value(scale);
    float o = plg_Value(org);
    return v * sc + o;
}

Path::~Path()
{
    if (spline) gfx_DoneSpline(spline, type);
}
