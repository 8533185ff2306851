// The version 0.9 image record: every image is a display surface of its
// own, whose pixels the record points at. The display glue keeps a
// surface's pixels at one address for its whole life, so that pointer
// stays good across presentations.
#include "gfx.h"

#include "console.h"
#include <cstdio>
#include <cstdlib>

#include "fatal.h"

// An image without pixels has no surface (the console makes none of that
// size); it owns one cleared byte instead, as the version 0.7 empty image
// does, so a reader taking its first byte sees black.
static void make_Empty(Gfx* img)
{
    img->surface = nullptr;
    img->pixels = (unsigned char*)plg_Alloc(1);
    img->pixels[0] = 0;
}

// The surface for a w x h image. A size the console cannot make is a fatal
// error; the message is taken out of the handler, since the error exit may
// leave through a test's jump rather than return.
static void make_Surface(Gfx* img)
{
    char refusal[256] = "";
    try {
        img->surface = PTC_CreateSurface(img->w, img->h);
    } catch (const ptc::DynamicError& e) {
        snprintf(refusal, sizeof refusal, "%s", e.message());
    }
    if (refusal[0]) {
        int w = img->w, h = img->h;
        free(img);
        plg_Fatal("gfx_Init(): no %dx%d image (%s)", w, h, refusal);
    }
    img->pixels = img->surface->pixels;
}

Gfx* gfx_Init(int w, int h)
{
    if (w < 0 || h < 0) plg_Fatal("gfx_Init(): bad image size %dx%d", w, h);
    Gfx* img = (Gfx*)plg_Alloc(sizeof(Gfx));
    img->w = w;
    img->h = h;
    if (w == 0 || h == 0) make_Empty(img);
    else make_Surface(img);
    return img;
}

int gfx_Done(Gfx* img)
{
    if (img->surface) PTC_DestroySurface(img->surface);
    else free(img->pixels);
    free(img);
    return 1;
}
