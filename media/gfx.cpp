// Making and freeing version 0.7 images. Images are two malloc blocks (record
// and pixels) so that loaders and plug-ins can free them with gfx_Done alike.
#include "gfx.h"

#include <cstdlib>
#include <cstring>

#include "fatal.h"
#include "imagebound.h"

long gfx_MaxPixels = kMaxImagePixels;

Gfx* gfx_Init(int w, int h)
{
    if (w < 0 || h < 0) plg_Fatal("gfx_Init(): bad image size %dx%d", w, h);
    // Plug-ins make their images at the sizes scenes ask for; one bound for
    // all keeps a single number in a scene from costing gigabytes and
    // seconds a frame.
    if ((long long)w * h > gfx_MaxPixels)
        plg_Fatal("gfx_Init(): image %dx%d too large: at most %ld pixels", w, h, gfx_MaxPixels);
    Gfx* img = (Gfx*)plg_Alloc(sizeof(Gfx));
    size_t n = (size_t)w * (size_t)h;
    // An empty image still owns one byte, cleared like every other pixel
    // array, so a reader taking its first byte sees black.
    img->pixels = (unsigned char*)plg_Alloc(n ? n : 1);
    memset(img->pixels, 0, n ? n : 1);
    img->width = w;
    img->height = h;
    return img;
}

int gfx_Done(Gfx* img)
{
    free(img->pixels);
    free(img);
    return 1;
}
