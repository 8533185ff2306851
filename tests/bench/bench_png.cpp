// PNG decoding speed: the engine's reader against libpng on a 640 x 640
// palette picture and a 360 x 360 RGB picture, made by the tests' PNG writer.
// After the benchmarks it prints how many times slower the reader is than
// libpng on each picture (best of several rounds).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "lib_png.h"
#include "png_reference.h"
#include "png_writer.h"

// Each sample is a smooth sine and cosine field plus noise >> 29 (0..7), clamped to 0..255. There
// are png_Channels(colour_type) samples per pixel, row by row.
static Bytes make_picture(uint32_t size, int colour_type)
{
    PngSpec s;
    s.width = s.height = size;
    s.colour_type = colour_type;
    s.filter = 5;
    const int ch = png_Channels(colour_type);
    uint32_t noise = 12345;
    for (uint32_t y = 0; y < size; y++)
        for (uint32_t x = 0; x < size; x++)
            for (int c = 0; c < ch; c++) {
                noise = noise * 1103515245 + 12345;
                double v = 128 + 60 * sin(x * 0.031 + c) + 50 * cos(y * 0.023 - x * 0.011);
                s.samples.push_back((uint16_t)std::clamp((int)v + (int)(noise >> 29), 0, 255));
            }
    if (colour_type == 3)
        for (int i = 0; i < 256; i++) s.palette.insert(s.palette.end(), {(uint8_t)i, (uint8_t)(255 - i), (uint8_t)(i / 2)});
    return png_Encode(s);
}

static const Bytes& palette_picture()
{
    // Built on the first call only, then shared by the benchmarks and by main.
    static const Bytes b = make_picture(640, 3);
    return b;
}

static const Bytes& rgb_picture()
{
    static const Bytes b = make_picture(360, 2);
    return b;
}

static void decode_ours(const Bytes& file)
{
    // fmemopen takes a non-const buffer, so the cast is needed; the stream is opened only for
    // reading.
    FILE* f = fmemopen(const_cast<uint8_t*>(file.data()), file.size(), "rb");
    PngInfo info;
    // Aborting on failure stops a broken decode from being timed as a fast one.
    if (read_PNG(f, &info) != 0) abort();
    fclose(f);
    benchmark::DoNotOptimize(info.pixels[0]);
    free(info.pixels);
    remove_all_tempfiles();
}

static void decode_libpng(const Bytes& file)
{
    Bytes pixels;
    if (!png_ReferenceDecode(file, pixels)) abort();
    benchmark::DoNotOptimize(pixels.data());
}

static void BM_OursPalette640(benchmark::State& st)
{
    for (auto _ : st) decode_ours(palette_picture());
}
static void BM_LibpngPalette640(benchmark::State& st)
{
    for (auto _ : st) decode_libpng(palette_picture());
}
static void BM_OursRgb360(benchmark::State& st)
{
    for (auto _ : st) decode_ours(rgb_picture());
}
static void BM_LibpngRgb360(benchmark::State& st)
{
    for (auto _ : st) decode_libpng(rgb_picture());
}
BENCHMARK(BM_OursPalette640)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngPalette640)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursRgb360)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngRgb360)->Unit(benchmark::kMillisecond);

static double best_seconds(const std::function<void()>& decode)
{
    // Each of 7 rounds times 10 decodes and keeps the mean per decode; the result is the lowest
    // round. For example, a round of 10 decodes taking 25 ms gives 2.5 ms.
    double best = 1e9;
    for (int round = 0; round < 7; round++) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 10; i++) decode();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 10);
    }
    return best;
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Runs the registered benchmarks first; the manual comparison below follows them.
    benchmark::RunSpecifiedBenchmarks();
    const struct {
        const char* name;
        const Bytes& file;
    } pictures[] = {{"640 x 640 palette", palette_picture()}, {"360 x 360 RGB", rgb_picture()}};
    for (const auto& p : pictures) {
        double ours = best_seconds([&] { decode_ours(p.file); });
        double ref = best_seconds([&] { decode_libpng(p.file); });
        // A ratio above 1 means the reader is that many times slower than libpng.
        printf("%s: reader %.3f ms, libpng %.3f ms, ratio %.2f\n", p.name, ours * 1e3, ref * 1e3, ours / ref);
    }
    benchmark::Shutdown();
    return 0;
}
