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
    : Stream(s, next), background(nullptr), kept(nullptr), cutout(nullptr), busy(0), X(0), Y(0), WW(0), HH(0)
{
    plg_Trace(s);
    win = s->plg_Parse(" win=");
    in = s->plg_Parse(" in=");
    x = s->plg_Parse(" x=", 0);
    y = s->plg_Parse(" y=", 0);
    W = s->plg_Parse(" W=", 320);
    H = s->plg_Parse(" H=", defaultH);
    plg_Printf("\n");
}

Window::~Window()
{
    if (cutout) gfx_Done(cutout);
    if (kept) gfx_Done(kept);
}

// The cw x ch region of `under` at (cx, cy); the cutout follows the window's size.
Gfx* Window::cut(Gfx* under, int cx, int cy, int cw, int ch)
{
    if (cutout && (cutout->width != cw || cutout->height != ch)) {
        gfx_Done(cutout);
        cutout = nullptr;
    }
    if (!cutout) cutout = gfx_Init(cw, ch);
    gfx_Blit(under, cutout, cx, cy, 0, 0, cw, ch);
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
    place();
    // This request's own placement: a nested request may place anew.
    int px = X, py = Y, pw = WW, ph = HH;
    Gfx* under = background ? background : kept;
    if (busy && w == pw && h == ph && under) return cut(under, px, py, pw, ph);

    busy = 1;
    background = nullptr;
    Gfx* bg = plg_Pull(this, in, w, h);
    background = bg;
    if (pw >= 1 && ph >= 1) gfx_Blit(plg_Pull(this, win, pw, ph), bg, 0, 0, px, py, pw, ph);
    busy = 0;
    background = nullptr;
    keep(bg);
    return bg;
}
