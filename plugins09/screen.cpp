// Screen: the palette file is compulsory, so a scene without one stops at
// its compile instead of reading a file that nobody named.
#include "screen.h"

#include "convert.h"
#include "pull.h"
#include "video.h"

#include <vector>

// A screen's palette lives until the program ends, past the scene that
// loaded it; the list (never destroyed) keeps every one reachable until then.
static std::vector<GfxPal*>& palettes = *new std::vector<GfxPal*>;

Screen::Screen(Script* s, PlugIn* next) : Stream(s, next), in(nullptr), pal(nullptr)
{
    plg_Trace(s);
    xres = plg_Int(s->num_Parse(" xres=", 320));
    yres = plg_Int(s->num_Parse(" yres=", 240));
    bits = plg_Int(s->num_Parse(" bits=", 0));
    x = plg_Int(s->num_Parse(" x=", 0));
    y = plg_Int(s->num_Parse(" y=", 0));
    w = plg_Int(s->num_Parse(" w=", xres));
    h = plg_Int(s->num_Parse(" h=", yres));
    if (xres < 1 || yres < 1) Error("screen size must be at least 1x1");
    if (!s->str_Given(" pal=")) Script::Error("screen '%s': parameter pal= is compulsory", s->label);
    pal = pal_Load(s->str_Parse(" pal="));
    palettes.push_back(pal);
    plg_Printf("-> (%dx%d)\n", xres, yres);
    in = s->plg_Parse(" in=");
}

Gfx* Screen::Plug(int width, int)
{
    if (width == 0) {
        plg_Stream(in, xres, yres);
        return nullptr;
    }
    video_Init(xres, yres);
    Gfx* image = plg_Pull(this, in, xres, yres);
    video_Blit(image, pal, plg_Shade != 0 ? 1 : 0, plg_Shade);
    return nullptr;
}
