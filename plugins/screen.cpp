// "screen": pulls its input at xres x yres and presents the region (x, y,
// w, h) of it. Its size is bounded like any image, so a scene cannot ask for
// gigabytes of display.
#include "screen.h"

#include <cstdio>

#include "convert.h"
#include "imagebound.h"
#include "pull.h"
#include "video.h"

Screen::Screen(Script* s, PlugIn* next) : Stream(s, next)
{
    plg_Printf(" -> %s:%s(%s) ", s->label, s->type, s->params);
    xres = plg_Int(s->num_Parse(" xres=", 320));
    yres = plg_Int(s->num_Parse(" yres=", 240));
    x = plg_Int(s->num_Parse(" x=", 0));
    y = plg_Int(s->num_Parse(" y=", 0));
    w = plg_Int(s->num_Parse(" w=", xres));
    h = plg_Int(s->num_Parse(" h=", yres));
    in = s->plg_Parse(" in=");
    if (xres < 1 || yres < 1) Error("screen size must be at least 1x1");
    if ((long long)xres * yres > kMaxImagePixels) {
        char message[96];
        snprintf(message, sizeof message, "screen %dx%d too large: at most %ld pixels", xres, yres, kMaxImagePixels);
        Error(message);
    }
    // The glue presents w * h bytes from row y read with pitch w: they must
    // lie inside the xres * yres image pulled.
    if (y < 0 || w < 1 || h < 1 || (long long)w * (y + (long long)h) > (long long)xres * yres)
        Error("screen region outside the image");
    plg_Printf("-> (%dx%d)\n", xres, yres);
}

Gfx* Screen::Plug(int width, int)
{
    if (width == 0) {
        plg_Pull(this, in, xres, yres);
        return nullptr;
    }
    video_Init(xres, yres);
    Gfx* image = plg_Pull(this, in, xres, yres);
    video_Blit(image, plg_Shade, x, y, w, h);
    return nullptr;
}

Screen::~Screen()
{
    video_Done();
}
