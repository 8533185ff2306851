// Frame cost of the 3DS intro: the show's scene, written by 3dswrite, drawn
// at 640 by 480 across its ten seconds (frames 0 to 100), beside a plain
// copy of the frame in the same run. Reports frames per second ("fps").
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "s3d.h"

static const int W = 640, H = 480;
static std::vector<unsigned char> frame(W * H), copy(W * H);
static std::vector<unsigned char> textures[3];

static void report(benchmark::State& state)
{
    state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

static bool load_Intro()
{
    static int loaded = -1;
    if (loaded >= 0) return loaded;
    std::string out = "/tmp/morvek-bench-lepo1-" + std::to_string(getpid()) + ".3ds";
    std::string cmd = std::string(MORVEK_3DSWRITE " " MORVEK_SOURCE_DIR "/shows/vendriluk/lepo1.txt ") + out;
    loaded = 0;
    if (std::system(cmd.c_str()) != 0) return false;
    for (int i = 0; i < 3; i++) {
        textures[i].resize(256 * 256);
        for (int t = 0; t < 256 * 256; t++) textures[i][t] = (unsigned char)(((t >> 5) ^ (t >> 13) ^ i) & 1 ? 200 : 90);
    }
    s3d_Init(0, out.c_str(), textures[0].data(), textures[1].data(), textures[2].data(), frame.data());
    std::remove(out.c_str());
    loaded = s3d_Scenes[0] != nullptr;
    return loaded;
}

static void BM_IntroFrame(benchmark::State& state)
{
    if (!load_Intro()) {
        state.SkipWithError("cannot write or load the intro scene");
        return;
    }
    int f = 0;
    for (auto _ : state) {
        memset(frame.data(), 0, frame.size());
        s3d_Render(0, (float)f);
        benchmark::DoNotOptimize(frame.data());
        f = (f + 1) % 100;
    }
    report(state);
}
BENCHMARK(BM_IntroFrame);

static void BM_FrameCopy(benchmark::State& state)
{
    for (auto _ : state) {
        memcpy(copy.data(), frame.data(), frame.size());
        benchmark::DoNotOptimize(copy.data());
    }
    report(state);
}
BENCHMARK(BM_FrameCopy);

BENCHMARK_MAIN();
