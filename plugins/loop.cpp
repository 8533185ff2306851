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

// The buffer at w x h: made black the first time, rescaled into the image
// kept for that size when a request of another size arrives.
Gfx* Loop::feedback(int w, int h)
{
    Gfx* g = buffers.take(w, h, buffer);
    if (buffer && g != buffer) gfx_Resize(buffer, g);
    return buffer = g;
}

Gfx* Loop::Plug(int w, int h)
{
    if (busy) {
        busy = false;
        return feedback(w, h);
    }
    busy = true;
    Gfx* img = plg_Pull(this, in, w, h);
    if (!buffer) buffer = buffers.take(w, h, nullptr);
    if (img->width == buffer->width && img->height == buffer->height)
        return buffers.take(w, h, buffer);   // handed out again now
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
