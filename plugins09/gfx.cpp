// The version 0.9 image record: every image is a display surface of its
// own, whose pixels the record points at. The display glue keeps a
// surface's pixels at one address for its whole life, so that pointer
// stays good across presentations.
#include "gfx.h"

#include "console.h"
#include <cstdlib>

#include "fatal.h"

Gfx* gfx_Init(int w, int h)
{
    Gfx* img = (Gfx*)plg_Alloc(sizeof(Gfx));
    img->w = w;
    img->h = h;
    img->surface = PTC_CreateSurface(w, h);
    img->pixels = img->surface->pixels;
    return img;
}

int gfx_Done(Gfx* img)
{
    PTC_DestroySurface(img->surface);
    free(img);
    return 1;
}
