#include "plg_mpeg.h"

#include <cstdlib>
#include <cstring>

#include "dat.h"
#include "fatal.h"
#include "mpeg.h"
#include "program.h"

static const char* const kPack = "ralvento.dat";

MPEG::MPEG(Script* s, PlugIn* next) : Stream(s, next), frame(nullptr), frames(0)
{
    plg_Printf(" -> %s:%s(%s) ", s->label, s->type, s->params);
    char word[256];
    strcpy(word, s->str_Parse(" in="));
    name = (char*)plg_Alloc(strlen(word) + 1);
    strcpy(name, word);
    int width = 0, height = 0;
    // A name the pack does not hold must not open the pack at offset 0.
    if (!dat_GetOffset(name) || !open_Video(&width, &height)) Script::Error("video %s not found !", name);
    MPEG_Close();
    frame = gfx_Init(width, height);
    plg_Printf("-> (%s)\n", name);
}

int MPEG::open_Video(int* width, int* height)
{
    return MPEG_Open(kPack, dat_GetOffset(name), width, height);
}

Gfx* MPEG::Plug(int w, int h)
{
    float t = ((float)plg_Clock() - plg_Time) * plg_Freq * (float)prog_ClockFactor;
    if (t > 0 && frames / t < 10.0f) {
        frames++;
        if (!MPEG_Run(frame->pixels, frame->width, frame->height)) {
            MPEG_Close();
            int width, height;
            open_Video(&width, &height);
        }
    }
    if (frame->width == w && frame->height == h) return frame;
    // Consumers of one video normally ask one size; each other size asked
    // gets a copy of its own, kept as long as it may still be read.
    Gfx* copy = copies.take(w, h, nullptr);
    gfx_Resize(frame, copy);
    return copy;
}

MPEG::~MPEG()
{
    MPEG_Close();
    if (frame) gfx_Done(frame);
    free(name);
}
