// Frame cost of the 2D renderers at 640 by 480, beside a plain copy of the
// frame and a copy through a 256-entry table measured in the same run.
// Reports frames per second ("fps") and the time per pixel ("per_px") for
// each renderer and type.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "mapper.h"
#include "voxel.h"

static const int W = 640, H = 480;

// Reports "fps" as iterations per second, and "per_px" as seconds per pixel, since kIsRate with
// kInvert turns W * H = 307200 pixels per iteration into time per pixel; for example, 1000 frames
// in one second give about 3.3 ns per pixel.
static void report(benchmark::State& state)
{
    state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["per_px"] = benchmark::Counter((double)state.iterations() * W * H,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

static Gfx* texture()
{
    Gfx* t = gfx_Init(256, 256);
    // `*` binds tighter than `^`, so each byte is (i * 37) XOR ((i >> 8) * 101), cut to eight
    // bits. The caller owns the result and must release it with gfx_Done.
    for (int i = 0; i < 256 * 256; i++) t->pixels[i] = (unsigned char)((i * 37) ^ (i >> 8) * 101);
    return t;
}

static void BM_Copy(benchmark::State& state)
{
    Gfx* src = texture();
    Gfx* a = gfx_Init(W, H);
    Gfx* b = gfx_Init(W, H);
    // The copied bytes are a fixed value because only the copy's cost is measured.
    memset(a->pixels, 5, W * H);
    for (auto _ : state) {
        memcpy(b->pixels, a->pixels, W * H);
        // Forces the stores to memory so the copy cannot be dropped as dead.
        benchmark::ClobberMemory();
    }
    report(state);
    gfx_Done(src);
    gfx_Done(a);
    gfx_Done(b);
}

// The least per-pixel work a renderer can do: one table read per pixel.
static void BM_TableCopy(benchmark::State& state)
{
    Gfx* lut = texture();
    Gfx* a = gfx_Init(W, H);
    Gfx* b = gfx_Init(W, H);
    // The cast keeps every value in 0..255, so the loop below reads only the first 256 bytes of
    // the table.
    for (int i = 0; i < W * H; i++) a->pixels[i] = (unsigned char)(i * 7);
    for (auto _ : state) {
        for (int i = 0; i < W * H; i++) b->pixels[i] = lut->pixels[a->pixels[i]];
        benchmark::ClobberMemory();
    }
    report(state);
    gfx_Done(lut);
    gfx_Done(a);
    gfx_Done(b);
}

static void BM_Mapper(benchmark::State& state)
{
    int type = (int)state.range(0);
    Gfx* tex = texture();
    Gfx* g = gfx_Init(W, H);
    float z = 0;
    for (auto _ : state) {
        // Types 2 and 5 (type % 3 == 2) get the fixed -400 in place of z. Every argument taken
        // from z changes each frame, so no two frames are identical.
        run_Mapper(3, 4, type % 3 == 2 ? -400 : z, 0.2f, 0.1f, z * 0.01f, 256, 0, 0, type, tex, g);
        z += 1;
        benchmark::ClobberMemory();
    }
    report(state);
    gfx_Done(tex);
    gfx_Done(g);
}

static void BM_Warper(benchmark::State& state)
{
    Gfx* tex = texture();
    Gfx* g = gfx_Init(W, H);
    float amp = 0;
    for (auto _ : state) {
        // range(0) is 0 or 1, picking the warper's variant, while amp grows by 0.01 per frame.
        run_Warper(amp, amp, 12, 9, amp, (int)state.range(0), tex, g);
        amp += 0.01f;
        benchmark::ClobberMemory();
    }
    report(state);
    gfx_Done(tex);
    gfx_Done(g);
}

static void BM_Light(benchmark::State& state)
{
    Gfx* g = gfx_Init(W, H);
    int x = 0;
    for (auto _ : state) {
        // x steps by 3 and x % W keeps that argument in 0..639.
        run_Light(x % W, 240, 255, 200, 180, 255, (int)state.range(0), g);
        x += 3;
        benchmark::ClobberMemory();
    }
    report(state);
    gfx_Done(g);
}

static void BM_Plazma(benchmark::State& state)
{
    Gfx* g = gfx_Init(W, H);
    // The returned buffer is released with free() after the loop.
    unsigned char* t = map_InitPlazma(W, H);
    int k = 0;
    for (auto _ : state) {
        // Every coordinate is reduced modulo W or H, so it stays inside the frame; W - k % W runs
        // from 1 to 640.
        run_Plazma(k % W, k % H, (k * 3) % W, (k * 2) % H, W - k % W, H - k % H, 255, 255, 255, 0, t, g);
        k++;
        benchmark::ClobberMemory();
    }
    report(state);
    free(t);
    gfx_Done(g);
}

static void BM_Voxel(benchmark::State& state)
{
    Gfx* g = gfx_Init(W, H);
    // Called once before rendering, outside the timed loop.
    voxel_Prepare();
    float a = 0;
    for (auto _ : state) {
        run_Voxel(100 + a * 10, 50, a, 255, 255, 220, g);
        a += 0.01f;
        benchmark::ClobberMemory();
    }
    report(state);
    gfx_Done(g);
}

BENCHMARK(BM_Copy);
BENCHMARK(BM_TableCopy);
// DenseRange(0, 5) registers one run for each type from 0 to 5.
BENCHMARK(BM_Mapper)->DenseRange(0, 5);
BENCHMARK(BM_Warper)->DenseRange(0, 1);
BENCHMARK(BM_Light)->DenseRange(0, 5);
BENCHMARK(BM_Plazma);
BENCHMARK(BM_Voxel);
BENCHMARK_MAIN();
