// bench_show [FRAMES]: run in the show's folder (build/shows/ralvento). Builds
// each of the eight sections from the show's real script and data, renders
// FRAMES frames of each without presenting (the screen's warm-up pull), and
// prints frames per second per section at its own size beside the cost of
// as many plain copies of a frame of that size, measured in the same run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dat.h"
#include "frame_copy.h"
#include "morvek.h"
#include "screen.h"

static const char* const kSections[] = {"morvek.plg", "intro.plg", "komin3d.plg", "schody.plg",
                                        "valec3d.plg", "hodiny.plg", "zena.plg", "end.plg"};

int main(int argc, char** argv)
{
    int frames = argc > 1 ? atoi(argv[1]) : 200;
    dat_Init("ralvento.dat");
    plg_Freq = 1.3f;
    printf("%-12s %9s %12s %14s\n", "section", "size", "frames/s", "copy frames/s");
    for (const char* section : kSections) {
        Script* s = Load_Script(section, nullptr);
        s->set_Master(s);
        Screen* out = dynamic_cast<Screen*>(s->plg_Get("output"));
        if (!out) {
            printf("%-12s: output is not a screen\n", section);
            return 1;
        }
        plg_Time = plg_Clock();
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; i++) out->Plug(0, 0);
        double render = seconds_Since(start);
        double copy = copy_Seconds(out->xres, out->yres, frames);
        printf("%-12s %4dx%-4d %12.1f %14.1f\n", section, out->xres, out->yres, frames / render, frames / copy);
        delete s;
    }
    return 0;
}
