// spr_Draw at several angles beside a plain copy of the same square into
// the same image: a 64 by 64 picture centred in its 96 by 96 square, drawn
// into a 320 by 240 image. Reports source-square pixels per second ("px").
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "sprite.h"

static const int IW = 320, IH = 240, D = 96;

struct Scene {
    AniTrack track{};
    AniTrack* tracks[2] = {nullptr, &track};
    Animation anim{tracks, 1, 2, nullptr, 0};
    std::vector<unsigned char> pixels = std::vector<unsigned char>(IW * IH, 3);
    Gfx image{};
    Scene()
    {
        track.sprite = spr_Init(D, D);
        for (int y = 16; y < 80; y++)
            for (int x = 16; x < 80; x++) track.sprite->rows[y][x] = (unsigned char)(1 + (x * 7 + y * 13) % 250);
        image.w = IW;
        image.h = IH;
        image.pixels = pixels.data();
    }
    ~Scene() { spr_Done(track.sprite); }
};

static void report(benchmark::State& state)
{
    state.counters["px"] = benchmark::Counter((double)state.iterations() * D * D, benchmark::Counter::kIsRate);
}

static void BM_PlainCopy(benchmark::State& state)
{
    Scene s;
    for (auto _ : state) {
        for (int y = 0; y < D; y++) memcpy(&s.pixels[(size_t)(70 + y) * IW + 100], s.track.sprite->rows[y], D);
        benchmark::ClobberMemory();
    }
    report(state);
}
BENCHMARK(BM_PlainCopy);

static void BM_SprDraw(benchmark::State& state)
{
    Scene s;
    const float angle = (float)state.range(0);
    for (auto _ : state) {
        spr_Draw(&s.anim, 1, angle, 100, 70, &s.image);
        benchmark::ClobberMemory();
    }
    report(state);
}
BENCHMARK(BM_SprDraw)->Arg(0)->Arg(16)->Arg(32)->Arg(64)->Arg(100);

BENCHMARK_MAIN();
