// Mixer operations 13 (bump), 14 (blocks) and 17 (darken) of version 0.9 at
// 640 x 480, beside a plain copy of the same image as the floor.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "mixer.h"
#include "morvek.h"

static const int kW = 640, kH = 480;

// A stream that answers one fixed image.
struct Still : Stream {
    Gfx* img;
    explicit Still(int seed) : Stream((PlugIn*)nullptr), img(gfx_Init(kW, kH))
    {
        for (int p = 0; p < kW * kH; p++) img->pixels[p] = (unsigned char)(p * seed >> 3);
    }
    using Stream::Plug;
    Gfx* Plug(int, int) override { return img; }
    ~Still() override { gfx_Done(img); }
};

static void mixer_Op(benchmark::State& state, const char* decl)
{
    FILE* f = fopen("bench_mixer09.plg", "w");
    fputs(decl, f);
    fclose(f);
    Script* s = Load_Script("bench_mixer09.plg", nullptr);
    s->master = s;
    Mixer* m = (Mixer*)s->plg_Get("m");
    Still in(3), tex(5), bump(7);
    m->in = &in;
    m->tex = &tex;
    m->bump = &bump;
    for (auto _ : state) benchmark::DoNotOptimize(m->Plug(kW, kH));
    delete s;
    remove("bench_mixer09.plg");
}

static void BM_Copy(benchmark::State& state)
{
    Still a(3), b(5);
    for (auto _ : state) {
        memcpy(a.img->pixels, b.img->pixels, (size_t)kW * kH);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Copy);
BENCHMARK_CAPTURE(mixer_Op, bump13, "m:mixer(op=13,int=2);");
BENCHMARK_CAPTURE(mixer_Op, blocks14, "m:mixer(op=14,int=8);");
BENCHMARK_CAPTURE(mixer_Op, darken17, "m:mixer(op=17,int=200);");

BENCHMARK_MAIN();
