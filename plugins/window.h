// Window (keyword "window"): pastes the image of " win=" (W x H) at (x, y)
// over the image of " in=". A request at W x H that reaches the window while
// it pulls its inputs gets the part of the background under the window, so
// the window can show a processed copy of what it covers. The versions differ
// in when the placement is asked and in the default of " H=", which each
// gives in its own window_place.cpp.
#pragma once

#include "morvek.h"

class Window : public Stream {
public:
    PlugIn* in;
    PlugIn* win;
    PlugIn* x;
    PlugIn* y;
    PlugIn* W;
    PlugIn* H;
    Gfx* background;            // the image " in=" returned last; not owned
    unsigned background_frame;  // the frame in which it was returned
    Gfx* cutout;                // W x H: the background under the window, one of `cutouts`
    ImageSet cutouts;
    int busy;                   // 1 while the window pulls " in=" and " win="
    int X, Y, WW, HH;           // the placement, as last asked

    static const float defaultH;   // " H=" when absent

    Window(Script* s, PlugIn* next);
    using Stream::Plug;
    Gfx* Plug(int w, int h) override;

private:
    void place();   // asks x, y, W and H into X, Y, WW and HH when this version does
    Gfx* cut(int cx, int cy, int cw, int ch);
};
