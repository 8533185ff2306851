// bench_vendriluk [FRAMES]: run in the show's folder (build/shows/vendriluk).
// Compiles each of the eleven scenes in its own folder as the driver does,
// renders FRAMES frames of each without presenting (the screen's pull at
// width 0), then FRAMES frames of the 3DS intro, and prints frames per
// second at each one's size beside as many plain copies of a frame of that
// size, measured in the same run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../bench/frame_copy.h"
#include "crtdll.h"
#include "gfx.h"
#include "keymap.h"
#include "morvek.h"
#include "s3d.h"
#include "screen.h"
#include "timeline.h"

// The table, printed after the compile trace.
static std::string table;

static void report(const char* name, int w, int h, int frames, double render)
{
    char line[128];
    snprintf(line, sizeof line, "%-12s %4dx%-4d %12.1f %14.1f\n", name, w, h, frames / render,
             frames / copy_Seconds(w, h, frames));
    table += line;
}

static void bench_Scene(const ShowScene& scene, int frames)
{
    _chdir(scene.folder);
    plg_BindScene(scene.key, scene.file);
    Screen* out = dynamic_cast<Screen*>(plg_Outputs[scene.key]);
    if (!out) {
        printf("%-12s: output is not a screen\n", scene.file);
        exit(1);
    }
    plg_Freq = scene.speed;
    plg_Time = (double)plg_Clock();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; i++) out->Plug(0, 0);
    report(scene.file, out->xres, out->yres, frames, seconds_Since(start));
}

static void bench_Intro(int frames)
{
    Gfx* tex[3] = {gfx_Load("01/tb.png"), gfx_Load("01/tf.png"), gfx_Load("01/tm.png")};
    Gfx* frame = gfx_Init(640, 480);
    for (Gfx* t : tex)
        if (!t || t->w != 256 || t->h != 256) {
            printf("intro: a texture is missing or not 256 x 256\n");
            exit(1);
        }
    s3d_Init(0, "01/lepo1.3ds", tex[0]->pixels, tex[1]->pixels, tex[2]->pixels, frame->pixels);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; i++) {
        memset(frame->pixels, 0, 640 * 480);
        s3d_Render(0, (float)(i % 100));   // ten seconds at ten frames a second
    }
    report("lepo1.3ds", 640, 480, frames, seconds_Since(start));
}

int main(int argc, char** argv)
{
    int frames = argc > 1 ? atoi(argv[1]) : 200;
    plg_Clock = crtdll::clock;
    plg_Shade = 0;
    for (const ShowScene& scene : show_Scenes) bench_Scene(scene, frames);
    _chdir("..");
    bench_Intro(frames);
    printf("\n%-12s %9s %12s %14s\n%s", "scene", "size", "frames/s", "copy frames/s", table.c_str());
    return 0;
}
