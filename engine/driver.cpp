// The version 0.7 show driver, shared by both version 0.7 programs: what they
// open, in which order, and the time speed come from the program's own
// constants. Every phase is a loop of frames; each frame first asks for
// Escape, then presents the current part's output with the shade of that
// moment. The clock is read through plg_Clock.
#include "driver.h"

#include <cstdio>

#include "compiler.h"
#include "fatal.h"
#include "morvek.h"
#include "mpeg.h"
#include "musicapi.h"
#include "program.h"
#include "video.h"

static const int kParts = 8;

struct Part {
    const char* section;
    int start;          // song position at which the part becomes current
    Script* script;
    PlugIn* output;
};

static Part parts[kParts] = {
    {"morvek.plg", -1, nullptr, nullptr},   // the title, before the music
    {"intro.plg", 0, nullptr, nullptr},
    {"komin3d.plg", 4, nullptr, nullptr},
    {"schody.plg", 10, nullptr, nullptr},
    {"valec3d.plg", 14, nullptr, nullptr},
    {"hodiny.plg", 20, nullptr, nullptr},
    {"zena.plg", 24, nullptr, nullptr},
    {"end.plg", 28, nullptr, nullptr},
};
static const int kEndPosition = 31;

static void compile_Part(Part& p)
{
    printf(" -> plg_Compile(%s);\n", p.section);
    p.script = Load_Script(p.section, nullptr);
    if (!p.script) Script::Error("section '%s' holds no declaration", p.section);
    p.script->set_Master(p.script);
    p.output = p.script->plg_Get("output");
    p.output->Plug(0, 0);
}

// One frame on `output`; false when Escape was pressed instead.
static bool frame(PlugIn* output)
{
    if (video_Kbhit()) return false;
    output->Plug(256, 256);
    return true;
}

// The title: fade in over 4 time units, hold until 10, fade out by 64 per
// unit; false on Escape.
static bool play_Title(PlugIn* output)
{
    while ((plg_Shade = -(int)((4.0 - plg_ShowTime()) * 64.0)) < 0)
        if (!frame(output)) return false;
    while (plg_ShowTime() < 10.0)
        if (!frame(output)) return false;
    while ((plg_Shade = -(int)((plg_ShowTime() - 10.0) * 64.0)) > -255)
        if (!frame(output)) return false;
    return true;
}

// The music parts, switched on the song position; false on Escape. When the
// last part ends, t0 is the time of that moment.
static bool play_Music(float& t0)
{
    MUSIC_play();
    plg_Time = plg_Clock();
    int current = 1;
    for (;;) {
        if (video_Kbhit()) return false;
        int next = current + 1;
        if (MUSIC_getPosition() == (next < kParts ? parts[next].start : kEndPosition)) {
            MPEG_Close();
            if (next == kParts) {
                t0 = plg_ShowTime();
                return true;
            }
            current = next;
            plg_Time = plg_Clock();
        }
        plg_Shade = (int)((1.0 - plg_ShowTime()) * 255.0);
        if (plg_Shade < 0) plg_Shade = 0;
        if (plg_Shade == 0) plg_Shade = MUSIC_sync() * 64;
        parts[current].output->Plug(256, 256);
    }
}

// After the last part: fade the last part out by 64 per time unit.
static void play_EndFade(PlugIn* output, float t0)
{
    while ((plg_Shade = -(int)((plg_ShowTime() - t0) * 64.0)) > -255)
        if (!frame(output)) return;
}

int morvek_Main()
{
    plg_CatchNew();
    printf("\n=== OOP-Morvek32b (%s, " MORVEK_COMPILER ") by the Morvek authors, 2000\n\n", prog_Build);
    prog_OpenFirst();
    for (Part& p : parts) compile_Part(p);
    prog_OpenLast();
    plg_Freq = prog_Freq;
    plg_Time = plg_Clock();

    float t0 = 0;
    if (play_Title(parts[0].output) && play_Music(t0)) play_EndFade(parts[kParts - 1].output, t0);

    MUSIC_done();
    for (Part& p : parts) {
        delete p.script;
        p.script = nullptr;
    }
    return 0;
}
