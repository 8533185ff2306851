// Loop: the feedback plug-in with a kept buffer. The first request pulls
// " in="; a request that arrives during that pull, or on the next frame when
// the pull made none, gets the buffer instead. The buffer follows the size of
// the feedback requests, so every answer has the size asked for.
#include "loop.h"

#include "convert.h"
#include "pull.h"

Loop::Loop(Script* s, PlugIn* next) : Stream(s, next), busy(false), buffer(nullptr)
{
    plg_Trace(s);
    in = s->plg_Parse(" in=");
    type = s->plg_Parse(" type=", 0);
    plg_Printf("\n");
}

Loop::~Loop()
{
    if (buffer) gfx_Done(buffer);
}

// The buffer at w x h: made black the first time, rescaled when a request of
// another size arrives.
Gfx* Loop::feedback(int w, int h)
{
    if (!buffer) return buffer = gfx_Init(w, h);
    if (buffer->width != w || buffer->height != h) {
        Gfx* scaled = gfx_Init(w, h);
        gfx_Resize(buffer, scaled);
        gfx_Done(buffer);
        buffer = scaled;
    }
    return buffer;
}

Gfx* Loop::Plug(int w, int h)
{
    if (busy) {
        busy = false;
        return feedback(w, h);
    }
    busy = true;
    Gfx* img = plg_Pull(this, in, w, h);
    if (!buffer) buffer = gfx_Init(w, h);
    if (img->width == buffer->width && img->height == buffer->height) return buffer;
    switch (plg_Int(plg_Value(type))) {
    case 0:
        gfx_Blit(img, buffer, 0, 0, (buffer->width - img->width) / 2, (buffer->height - img->height) / 2, img->width,
                 img->height);
        break;
    case 1: gfx_Resize(img, buffer); break;
    default: Error("unknown looping type");
    }
    return img;
}
