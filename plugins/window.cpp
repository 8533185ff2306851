// Window: picture-in-picture with feedback. A feedback request made while the
// window pulls " win=" sees this request's background before the window is
// pasted; one made while it pulls " in=" sees the image the previous request
// returned, with what later plug-ins and the display drew into it. Its
// producer keeps that image valid until the frame after the one it was
// handed out in is over (ImageSet); an older background is not used.
#include "window.h"

#include "convert.h"
#include "pull.h"

Window::Window(Script* s, PlugIn* next)
    : Stream(s, next), background(nullptr), background_frame(0), cutout(nullptr), busy(0)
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

// The WW x HH region of the background at (X, Y); the cutout follows the
// window's size.
Gfx* Window::cut(int X, int Y, int WW, int HH)
{
    cutout = cutouts.take(WW, HH, nullptr);
    gfx_Blit(background, cutout, X, Y, 0, 0, WW, HH);
    return cutout;
}

Gfx* Window::Plug(int w, int h)
{
    int X = plg_Int(plg_Value(x));
    int Y = plg_Int(plg_Value(y));
    int WW = plg_Int(plg_Value(W));
    int HH = plg_Int(plg_Value(H));
    bool valid = background && background_frame + 1 >= plg_Frame;
    if (busy && w == WW && h == HH && valid) return cut(X, Y, WW, HH);

    busy = 1;
    Gfx* bg = plg_Pull(this, in, w, h);
    background = bg;
    background_frame = plg_Frame;
    if (WW >= 1 && HH >= 1) gfx_Blit(plg_Pull(this, win, WW, HH), bg, 0, 0, X, Y, WW, HH);
    busy = 0;
    return bg;
}
