// Frame cost of the BSP world renderer: the show's hall, built by the
// show's writers into a temporary data pack, drawn at 640 by 480 along its
// whole camera path, beside a plain copy of the frame in the same run.
// Reports frames per second ("fps").
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dat.h"
#include "view.h"

static const int W = 640, H = 480;

static void report(benchmark::State& state)
{
    state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

// Builds the hall into a pack in a fresh directory and loads it into slot 0.
static bool load_Hall()
{
    static int loaded = -1;
    if (loaded >= 0) return loaded;
    char tmpl[] = "/tmp/morvek-bench-XXXXXX";
    std::filesystem::path dir = mkdtemp(tmpl);
    std::filesystem::create_directory(dir / "out");
    std::string src = MORVEK_SOURCE_DIR "/shows/ralvento/", out = (dir / "out").string();
    std::string cmd = std::string(MORVEK_BSPWRITE " ") + src + "hall.txt " + out + " hall.bsp 0 >/dev/null && " +
                      MORVEK_CAMWRITE " " + src + "hall.cam " + out + "/hall.key >/dev/null && cd " + dir.string() +
                      " && " + MORVEK_DATPACK " p.dat out >/dev/null";
    loaded = std::system(cmd.c_str()) == 0;
    if (loaded) {
        std::filesystem::current_path(dir);
        dat_Init("p.dat");
        loaded = init_Scene(0, "hall.bsp", "hall.key");
    }
    std::filesystem::remove_all(dir);
    return loaded;
}

static void BM_Copy(benchmark::State& state)
{
    std::vector<unsigned char> a(W * H, 5), b(W * H);
    for (auto _ : state) {
        memcpy(b.data(), a.data(), W * H);
        benchmark::ClobberMemory();
    }
    report(state);
}

static void BM_Scene(benchmark::State& state)
{
    if (!load_Hall()) {
        state.SkipWithError("the hall could not be built");
        return;
    }
    std::vector<unsigned char> frame(W * H);
    int f = 0;
    for (auto _ : state) {
        run_Scene(0, (float)f, 320, -320, frame.data(), W, H);
        benchmark::ClobberMemory();
        f = (f + 1) % 1001;
    }
    report(state);
}

BENCHMARK(BM_Copy);
BENCHMARK(BM_Scene);
BENCHMARK_MAIN();
