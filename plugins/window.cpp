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
    : Stream(s, next), background(nullptr), background_frame(0), cutout(nullptr), busy(0), X(0), Y(0), WW(0), HH(0)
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

// The cw x ch region of the background at (cx, cy); the cutout follows the
// window's size.
Gfx* Window::cut(int cx, int cy, int cw, int ch)
{
    cutout = cutouts.take(cw, ch, nullptr);
    gfx_Blit(background, cutout, cx, cy, 0, 0, cw, ch);
    return cutout;
}

Gfx* Window::Plug(int w, int h)
{
    place();
    // This request's own placement: a nested request may place anew.
    int px = X, py = Y, pw = WW, ph = HH;
    bool valid = background && background_frame + 1 >= plg_Frame;
    if (busy && w == pw && h == ph && valid) return cut(px, py, pw, ph);

    busy = 1;
    Gfx* bg = plg_Pull(this, in, w, h);
    background = bg;
    background_frame = plg_Frame;
    if (pw >= 1 && ph >= 1) gfx_Blit(plg_Pull(this, win, pw, ph), bg, 0, 0, px, py, pw, ph);
    busy = 0;
    return bg;
}
