// Compositing plug-ins at 640 x 480, in time per pixel ("px" counter, in
// seconds per pixel) beside a plain copy of the same image in the same run.
// Each plug-in is built from a one-line declaration whose inputs are the
// black layers of missing parameters, filled with a picture first.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "morvek.h"

static const int W = 640, H = 480;

static void per_Pixel(benchmark::State& state)
{
    state.counters["px"] = benchmark::Counter((double)state.iterations() * W * H,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

static void fill_Noise(Gfx* g)
{
    unsigned v = 12345;
    for (long p = 0; p < (long)g->width * g->height; p++) {
        v = v * 1103515245u + 12345u;
        g->pixels[p] = (unsigned char)(v >> 16);
    }
}

static void BM_Copy(benchmark::State& state)
{
    Gfx* src = gfx_Init(W, H);
    Gfx* dst = gfx_Init(W, H);
    fill_Noise(src);
    for (auto _ : state) {
        memcpy(dst->pixels, src->pixels, (size_t)W * H);
        benchmark::DoNotOptimize(dst->pixels);
        benchmark::ClobberMemory();
    }
    per_Pixel(state);
    gfx_Done(src);
    gfx_Done(dst);
}
BENCHMARK(BM_Copy);

// Builds `declaration` (label "p") and times its stream request at W x H.
static void run_Declaration(benchmark::State& state, const char* declaration)
{
    char line[256];
    strcpy(line, declaration);
    Script* s = new Script(line, nullptr);
    s->set_Master(s);
    PlugIn* p = s->plg_Get("p");
    for (PlugIn* o = s->owned; o; o = o->next)
        if (dynamic_cast<Layer*>(o)) fill_Noise(plg_Stream(o, W, H));
    for (auto _ : state) benchmark::DoNotOptimize(plg_Stream(p, W, H));
    per_Pixel(state);
    delete s;
}

BENCHMARK_CAPTURE(run_Declaration, mixer_copy_op2, "p=mixer(op=2);");
BENCHMARK_CAPTURE(run_Declaration, mixer_add_op3, "p=mixer(op=3,int=100);");
BENCHMARK_CAPTURE(run_Declaration, mixer_fade_op4, "p=mixer(op=4,int=100);");
BENCHMARK_CAPTURE(run_Declaration, mixer_overlay_op5, "p=mixer(op=5);");
BENCHMARK_CAPTURE(run_Declaration, mixer_multiply_op6, "p=mixer(op=6);");
BENCHMARK_CAPTURE(run_Declaration, mixer_clear_op7, "p=mixer(op=7);");
BENCHMARK_CAPTURE(run_Declaration, mixer_bump_op8, "p=mixer(op=8,int=2);");
BENCHMARK_CAPTURE(run_Declaration, mixer_bump_op8_k0, "p=mixer(op=8,int=0);");
BENCHMARK_CAPTURE(run_Declaration, mixer_masked_fade_op9, "p=mixer(op=9,int=100);");
BENCHMARK_CAPTURE(run_Declaration, mixer_vertical_op10, "p=mixer(op=10,int=1);");
BENCHMARK_CAPTURE(run_Declaration, mixer_horizontal_op11, "p=mixer(op=11,int=1);");
BENCHMARK_CAPTURE(run_Declaration, mixer_invert_op12, "p=mixer(op=12);");
BENCHMARK_CAPTURE(run_Declaration, mixer_smooth_op21, "p=mixer(op=21,int=1);");

BENCHMARK_CAPTURE(run_Declaration, zoomer_plain, "p=zoomer();");
BENCHMARK_CAPTURE(run_Declaration, zoomer_turned, "p=zoomer(rot=21,scale=300);");
BENCHMARK_CAPTURE(run_Declaration, mirror_level0, "p=mirror(level=0);");
BENCHMARK_CAPTURE(run_Declaration, mirror_level1, "p=mirror(level=1);");
BENCHMARK_CAPTURE(run_Declaration, mirror_level2, "p=mirror(level=2);");
BENCHMARK_CAPTURE(run_Declaration, mirror_level3, "p=mirror(level=3);");
BENCHMARK_CAPTURE(run_Declaration, window_320x200, "p=window();");
BENCHMARK_CAPTURE(run_Declaration, loop_without_feedback, "p=loop();");

BENCHMARK_MAIN();
