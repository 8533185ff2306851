// Plazma: makes its plasma table at the size of the request (anew when a
// request of another size comes), pulls the target, maps its window
// positions from -1..1 onto the image's columns and rows, clamped there,
// and lets run_Plazma draw.
#include "plazma.h"

#include <cstdlib>

#include "convert.h"
#include "mapper.h"
#include "pull.h"

Plazma::Plazma(Script* s, PlugIn* next) : Stream(s, next), table(nullptr), table_w(0), table_h(0)
{
    plg_Printf(" -> %s:%s(%s) ", s->label, s->type, s->params);
    in = s->plg_Parse(" in=");
    xr = s->plg_Parse(" xr=", 0);
    yr = s->plg_Parse(" yr=", 0);
    xg = s->plg_Parse(" xg=", 0);
    yg = s->plg_Parse(" yg=", 0);
    xb = s->plg_Parse(" xb=", 0);
    yb = s->plg_Parse(" yb=", 0);
    r = s->plg_Parse(" r=", 255);
    g = s->plg_Parse(" g=", 255);
    b = s->plg_Parse(" b=", 255);
    type = s->plg_Parse(" type=", 0);
    plg_Printf("\n");
}

// Position -1..1 to 0..n - 1; values outside (and NaN) land on the nearer end.
static int window_Corner(float v, int n)
{
    int k = plg_Int((v + 1) * (n - 1) * 0.5);
    if (k < 0 || n < 1) return 0;
    return k > n - 1 ? n - 1 : k;
}

Gfx* Plazma::Plug(int w, int h)
{
    // The target first: a size past the largest image ends there, before a
    // table four times its size is made.
    Gfx* target = plg_Pull(this, in, w, h);
    if (!table || w != table_w || h != table_h) {
        free(table);
        table = map_InitPlazma(w, h);
        table_w = w;
        table_h = h;
    }
    int t = plg_Int(plg_Value(type));
    int vb = plg_Int(plg_Value(b)), vg = plg_Int(plg_Value(g)), vr = plg_Int(plg_Value(r));
    int x1 = window_Corner(plg_Value(xr), w), y1 = window_Corner(plg_Value(yr), h);
    int x2 = window_Corner(plg_Value(xg), w), y2 = window_Corner(plg_Value(yg), h);
    int x3 = window_Corner(plg_Value(xb), w), y3 = window_Corner(plg_Value(yb), h);
    return run_Plazma(x1, y1, x2, y2, x3, y3, vr, vg, vb, t, table, target);
}

Plazma::~Plazma()
{
    free(table);
}
