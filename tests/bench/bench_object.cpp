// Object renderer speed: a torus of 6400 faces turning in front of the eye,
// drawn into 640 x 480 in each shading mode (bump table in modes 2, 7 and
// 8), beside a plain copy of the frame. Reports frames per second and the
// time per covered pixel (pixels that differ from the cleared frame).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "meshgen.h"
#include "object.h"

namespace {

struct Scene {
    VecObject* torus;
    Gfx* tex;
    Gfx* bump;
    Gfx* screen;
    Gfx* copy;

    Scene()
    {
        auto bytes = tool_EncodeMesh(tool_Torus(150, 60, 80, 40));
        FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
        torus = vec_Read(f);
        fclose(f);
        tex = gfx_Init(256, 256);
        Gfx* h = gfx_Init(256, 256);
        for (int i = 0; i < 65536; i++) {
            tex->pixels[i] = (unsigned char)(((i >> 4) ^ (i >> 12)) & 1 ? 200 : 40);
            h->pixels[i] = (unsigned char)((i ^ (i >> 8)) * 9);
        }
        bump = vec_BumpTable(h);
        gfx_Done(h);
        screen = gfx_Init(640, 480);
        copy = gfx_Init(640, 480);
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

// Frame i of a 64-frame turn: clear, then draw.
void render(Scene& s, int mode, int i)
{
    memset(s.screen->pixels, 0, 640 * 480);
    float a = (i % 64) * 0.01f;
    bool bumped = mode == 2 || mode == 7 || mode == 8;
    float x = mode == 4 ? 320 : 0, y = mode == 4 ? 240 : 0;   // mode 4 places the projection centre
    run_Object(s.torus, 256, mode, x, y, -120, 255, 255, 60, a, a * 0.7f, a * 0.3f, bumped ? s.bump : nullptr, s.tex,
               s.screen);
}

// Mean count of pixels a frame of the turn leaves different from black.
long covered(Scene& s, int mode)
{
    long n = 0;
    for (int i = 0; i < 64; i++) {
        render(s, mode, i);
        for (int p = 0; p < 640 * 480; p++) n += s.screen->pixels[p] != 0;
    }
    return n / 64;
}

void BM_Object(benchmark::State& state)
{
    Scene& s = scene();
    int mode = (int)state.range(0);
    long pixels = covered(s, mode), frames = 0;
    for (auto _ : state) {
        render(s, mode, (int)frames++);
        benchmark::DoNotOptimize(s.screen->pixels);
    }
    state.counters["fps"] = benchmark::Counter((double)frames, benchmark::Counter::kIsRate);
    state.counters["covered"] = (double)pixels;
    state.counters["s_per_pixel"] =
        benchmark::Counter((double)pixels * frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Object)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);

void BM_FrameCopy(benchmark::State& state)
{
    Scene& s = scene();
    long frames = 0;
    for (auto _ : state) {
        memcpy(s.copy->pixels, s.screen->pixels, 640 * 480);
        benchmark::DoNotOptimize(s.copy->pixels);
        frames++;
    }
    state.counters["fps"] = benchmark::Counter((double)frames, benchmark::Counter::kIsRate);
    state.counters["s_per_pixel"] =
        benchmark::Counter(640.0 * 480 * frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
