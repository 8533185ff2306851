// Window: picture-in-picture with feedback. A feedback request made while the
// window pulls " win=" sees this request's background before the window is
// pasted; one made while it pulls " in=" sees a copy of what the previous
// request returned. The copy is ours: the producer of that image may have
// replaced (and freed) it since.
#include "window.h"

#include <cstring>

#include "convert.h"
#include "pull.h"

Window::Window(Script* s, PlugIn* next)
    : Stream(s, next), background(nullptr), kept(nullptr), cutout(nullptr), busy(0)
{
    plg_Printf(" -> %s:%s(%s) ", s->label, s->type, s->params);
    win = s->plg_Parse(" win=");
    in = s->plg_Parse(" in=");
    x = s->plg_Parse(" x=", 0);
    y = s->plg_Parse(" y=", 0);
    W = s->plg_Parse(" W=", 320);
    H = s->plg_Parse(" H=", 200);
    plg_Printf("\n");
}

Window::~Window()
{
    if (cutout) gfx_Done(cutout);
    if (kept) gfx_Done(kept);
}

// The WW x HH region of `under` at (X, Y); the cutout follows the window's size.
Gfx* Window::cut(Gfx* under, int X, int Y, int WW, int HH)
{
    if (cutout && (cutout->width != WW || cutout->height != HH)) {
        gfx_Done(cutout);
        cutout = nullptr;
    }
    if (!cutout) cutout = gfx_Init(WW, HH);
    gfx_Blit(under, cutout, X, Y, 0, 0, WW, HH);
    return cutout;
}

void Window::keep(const Gfx* result)
{
    if (kept && (kept->width != result->width || kept->height != result->height)) {
        gfx_Done(kept);
        kept = nullptr;
    }
    if (!kept) kept = gfx_Init(result->width, result->height);
    memcpy(kept->pixels, result->pixels, (size_t)result->width * result->height);
}

Gfx* Window::Plug(int w, int h)
{
    int X = plg_Int(plg_Value(x));
    int Y = plg_Int(plg_Value(y));
    int WW = plg_Int(plg_Value(W));
    int HH = plg_Int(plg_Value(H));
    Gfx* under = background ? background : kept;
    if (busy && w == WW && h == HH && under) return cut(under, X, Y, WW, HH);

    busy = 1;
    background = nullptr;
    Gfx* bg = plg_Pull(this, in, w, h);
    background = bg;
    if (WW >= 1 && HH >= 1) gfx_Blit(plg_Pull(this, win, WW, HH), bg, 0, 0, X, Y, WW, HH);
    busy = 0;
    background = nullptr;
    keep(bg);
    return bg;
}
