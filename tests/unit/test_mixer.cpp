// Mixer: the operations' pixel arithmetic, the order of requests, the
// filters' in-place steps and the fatal operation numbers.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include <unistd.h>

#include "compositing_fixture.h"
#include "mixer.h"
#include "subprocess.h"

using MixerTest = Compositing;

TEST_F(MixerTest, PointOperationsOnOnePixelPair)
{
    // Every pixel of in is filled with i and every pixel of tex with t; expect is the value each
    // in pixel must hold afterwards.
    struct Case {
        const char* params;
        int i, t, expect;
        const char* behaviour;
    } cases[] = {
        {"", 10, 99, 99, "no op= copies tex into in"},
        {"op=0", 10, 99, 10, "op 0 leaves in as it is"},
        {"op=-0.5", 10, 99, 10, "-0.5 truncates to op 0"},
        {"op=3,int=256", 100, 200, 255, "add saturates at 255"},
        {"op=3,int=-256", 100, 200, 156, "negative add wraps: -100 stored as 156"},
        {"op=3,int=128", 100, 51, 125, "add with half intensity rounds down"},
        {"op=3,int=16777216", 100, 200, 100, "the product wraps as a 32-bit int"},
        {"op=3,int=65535", 0, 1, 255, "add: (1 x 65535) >> 8 is 255 on black"},
        {"op=3,int=65536", 0, 1, 255, "add: (1 x 65536) >> 8 is 256, clamped to 255"},
        {"op=4,int=128", 10, 21, 15, "cross-fade halfway: rounded-down mean"},
        {"op=4,int=0", 10, 21, 21, "cross-fade 0 gives tex"},
        {"op=4,int=256", 10, 21, 10, "cross-fade 256 gives in"},
        {"op=4,int=512", 200, 10, 134, "cross-fade past in wraps: 390 stored as 134"},
        {"op=5", 10, 0, 10, "overlay keeps in where tex is 0"},
        {"op=5", 10, 7, 7, "overlay takes tex where it is not 0"},
        {"op=6", 255, 255, 254, "multiply 255 by 255 gives 254"},
        {"op=6", 128, 64, 32, "multiply"},
        {"op=7", 77, 99, 0, "clear"},
        {"op=9,int=128", 10, 21, 15, "masked cross-fade where tex is set"},
        {"op=9,int=128", 10, 0, 10, "masked cross-fade keeps in where tex is 0"},
        {"op=12", 0x35, 99, 0xCA, "invert"},
        {"op=21.7", 33, 99, 33, "21.7 is op 21; k = 0 makes no pass"},
        {"op=10", 33, 99, 33, "vertical smoothing with k = 0"},
        {"op=11", 33, 99, 33, "horizontal smoothing with k = 0"},
    };
    // Worked cases: add with k = 128 gives 100 + (51 x 128 >> 8) = 125; cross-fade with k = 512
    // gives 10 + ((200 - 10) x 512 >> 8) = 390, stored as 134; add with k = 16777216 wraps 200 x k
    // to -939524096, whose shift is a multiple of 256, so in stays 100.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        Mixer* m = build<Mixer>(std::string("m=mixer(") + c.params + ");\n", "m");
        Gfx* I = fill(m->in, 16, 8, [&](int, int) { return c.i; });
        fill(m->tex, 16, 8, [&](int, int) { return c.t; });
        // The mixer draws into in's frame and returns that frame.
        EXPECT_EQ(plg_Stream(m, 16, 8), I);
        for (int p = 0; p < 16 * 8; p++) ASSERT_EQ(I->pixels[p], c.expect) << "pixel " << p;
        delete chain;
        chain = nullptr;
    }
}

TEST_F(MixerTest, OperationOneReturnsTexUntouched)
{
    Mixer* m = build<Mixer>("m=mixer(op=1);\n", "m");
    Gfx* I = fill(m->in, 4, 4, [](int x, int) { return x; });
    Gfx* T = fill(m->tex, 4, 4, [](int, int y) { return y; });
    EXPECT_EQ(plg_Stream(m, 4, 4), T);
    // Op 1 hands back tex's frame and leaves in as filled: pixel 3 still holds its column, 3.
    EXPECT_EQ(I->pixels[3], 3);
}

// The per-pixel formulas written out with 64-bit products wrapped by hand:
// the blocked loops and the one-image form must give the same bytes. From
// k = 8421505 on, 255 k passes the int range and wraps.
static int reference_Point(int op, int i, int t, long long k)
{
    // Both products are taken in 64 bits and cut to 32 through unsigned, the wrap a 32-bit int
    // multiply gives; dk is the in-minus-tex difference times k.
    int tk = (int)(unsigned)(t * k), dk = (int)(unsigned)((i - t) * k);
    switch (op) {
    // Add clamps only from above: a negative sum is wrapped by the mask, so 100 + (200 x -256 >>
    // 8) = -100 becomes 156.
    case 3: return i + (tk >> 8) > 255 ? 255 : (i + (tk >> 8)) & 255;
    case 4: return (t + (dk >> 8)) & 255;
    // A zero tex pixel counts as transparent.
    case 5: return t ? t : i;
    // Multiply divides by 256, not 255, so 255 x 255 gives 254.
    case 6: return (i * t) >> 8;
    // Masked cross-fade is op 4 where tex is nonzero and in where tex is 0.
    case 9: return t ? (t + (dk >> 8)) & 255 : i;
    // Op 12, invert, is the only other operation the test below passes here.
    default: return 255 - i;
    }
}

TEST_F(MixerTest, PointOperationsMatchTheFormulaOnEveryPixel)
{
    // Odd sizes leave a remainder at the end of every row, whatever block width the mixer works
    // in.
    const int w = 97, h = 31;
    // Factors sit on both sides of 256, 65536, 2^23 and the int limits, where the shifted product
    // changes sign or wraps; each runs once with a separate tex and once with tex being the image.
    for (int op : {3, 4, 5, 6, 9, 12})
        for (long long k : {-300LL, -257LL, -1LL, 77LL, 255LL, 1000LL, 65535LL, 65536LL, -65536LL, 8388607LL,
                                 8388608LL, -8388608LL, -8388609LL, 8421505LL, 16777215LL, 100663296LL,
                                 (long long)INT_MIN})
            for (bool same : {false, true}) {
                SCOPED_TRACE("op " + std::to_string(op) + " k " + std::to_string(k) + (same ? " in = tex" : ""));
                // a and b are op 0 mixers passing their filled frames through; m reads a as in and
                // b, or a again, as tex.
                std::string lines = "a=mixer(op=0);\nm=mixer(in=a,tex=" + std::string(same ? "a" : "b") +
                                    ",op=" + std::to_string(op) + ",int=" + std::to_string(k) + ");\nb=mixer(op=0);\n";
                build<Mixer>(lines, "m");
                PlugIn* a = dynamic_cast<Mixer*>(chain->plg_Get("a"))->in;
                PlugIn* b = dynamic_cast<Mixer*>(chain->plg_Get("b"))->in;
                Gfx* I = fill(a, w, h, [](int x, int y) { return noise(1, x, y); });
                // Every fifth diagonal of tex is 0, except for multiply, so overlay and the masked
                // cross-fade take both branches.
                fill(b, w, h, [op](int x, int y) { return (x + y) % 5 == 0 && op != 6 ? 0 : noise(2, x, y); });
                std::vector<unsigned char> before = pixels(I), tex = pixels(plg_Stream(b, w, h));
                // With in = tex the mixer sees the image's own unmixed pixels as texture.
                if (same) tex = before;
                ASSERT_EQ(plg_Stream(chain->plg_Get("m"), w, h), I);
                for (int p = 0; p < w * h; p++)
                    ASSERT_EQ(I->pixels[p], reference_Point(op, before[p], tex[p], k)) << "pixel " << p;
                delete chain;
                chain = nullptr;
            }
}

TEST_F(MixerTest, RequestOrder)
{
    struct Case {
        int op;
        // The inputs the mixer asks for, in request order, each followed by a space: op 8 asks
        // tex, in, bump, then int, while op 7 asks only in.
        const char* order;
    } cases[] = {
        {0, "op in "},      {1, "op tex "},           {2, "op tex in "},    {3, "op tex in int "},
        {4, "op tex in int "}, {5, "op tex in "},     {6, "op tex in "},    {7, "op in "},
        {8, "op tex in bump int "}, {9, "op tex in int "}, {10, "op in int "}, {11, "op in int "},
        {12, "op in "},     {21, "op in int "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        Mixer* m = build<Mixer>("m=mixer();\n", "m");
        // Probes take the place of every input, so each request the mixer makes is recorded in
        // request_log.
        ProbeStream in("in"), tex("tex"), bump("bump");
        ProbeValue op("op", (float)c.op), k("int", 0);
        m->in = &in;
        m->tex = &tex;
        m->bump = &bump;
        m->op = &op;
        m->Int = &k;
        // Cleared after build so only the requests of this one stream are compared.
        request_log.clear();
        plg_Stream(m, 8, 8);
        EXPECT_EQ(request_log, c.order);
        delete chain;
        chain = nullptr;
    }
}

TEST_F(MixerTest, BumpWithFlatBumpMultipliesAndCopiesTheFirstRowAndColumn)
{
    const int w = 9, h = 6;
    Mixer* m = build<Mixer>("m=mixer(op=8,int=5);\n", "m");
    Gfx* I = fill(m->in, w, h, [](int x, int y) { return noise(3, x, y); });
    fill(m->tex, w, h, [](int x, int y) { return noise(4, x, y); });
    // A flat bump has no gradient, so each lookup stays at (x, y) and each pixel becomes in times
    // tex over 256; the first column and row then copy their neighbours.
    fill(m->bump, w, h, [](int, int) { return 40; });
    std::vector<unsigned char> i0 = pixels(I);
    plg_Stream(m, w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // Column 0 takes column 1 and row 0 takes row 1, so the corner (0, 0) ends with the
            // value at (1, 1).
            int sx = x ? x : 1, sy = y ? y : 1;
            ASSERT_EQ(I->pixels[y * w + x], (i0[sy * w + sx] * noise(4, sx, sy)) >> 8) << x << "," << y;
        }
}

TEST_F(MixerTest, BumpDisplacement)
{
    // A bump that rises by 1 per column moves every lookup k columns.
    struct Case {
        const char* k;
        int shift;   // texture column offset; 0 light once it leaves the image
    } cases[] = {{"-1", 1}, {"2", -2}, {"1000", -1000}, {"2147483647", INT_MIN}, {"-3e9", INT_MIN}};
    const int w = 8, h = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        Mixer* m = build<Mixer>(std::string("m=mixer(op=8,int=") + c.k + ");\n", "m");
        // in is 255, so (255 x light) >> 8 shows the light; tex, 10 x + y + 1, is never 0 and
        // tells column and row apart.
        Gfx* I = fill(m->in, w, h, [](int, int) { return 255; });
        fill(m->tex, w, h, [](int x, int y) { return 10 * x + y + 1; });
        fill(m->bump, w, h, [](int x, int) { return x; });
        plg_Stream(m, w, h);
        // Row 0 and column 0 are copies of their neighbours, so only the lit pixels are checked.
        for (int y = 1; y < h; y++)
            for (int x = 1; x < w; x++) {
                long long u = (long long)x + c.shift;
                // For the two largest factors every lookup falls outside the image, so the light
                // is 0.
                int light = c.shift != INT_MIN && u >= 0 && u < w ? 10 * (int)u + y + 1 : 0;
                ASSERT_EQ(I->pixels[y * w + x], (255 * light) >> 8) << x << "," << y;
            }
        delete chain;
        chain = nullptr;
    }
}

// Bump displacement as described, on copies: I lit from T through the
// gradient of B, then the first column and row copied.
static void reference_Bump(std::vector<int>& I, const std::vector<int>& T, const std::vector<int>& B, int w, int h,
                           long long k, bool tex_is_in, bool bump_is_in)
{
    for (int y = 1; y < h; y++) {
        for (int x = 1; x < w; x++) {
            const std::vector<int>& b = bump_is_in ? I : B;
            const std::vector<int>& t = tex_is_in ? I : T;
            long p = (long)y * w + x;
            // 64-bit displacement: k = 2000000000 times a difference of 255 passes the int range.
            long long u = x + k * (b[p - 1] - b[p]), v = y + k * (b[p - w] - b[p]);
            int c = u >= 0 && u < w && v >= 0 && v < h ? t[v * w + u] : 0;
            I[p] = (I[p] * c) >> 8;
        }
        // A one-pixel-wide image has no column 1: I[y * w + 1] is then the next row's pixel, or 0
        // past the last row.
        I[(long)y * w] = w > 1 ? I[(long)y * w + 1] : ((long)y * w + 1 < (long)w * h ? I[(long)y * w + 1] : 0);
    }
    // A one-row image has no row 1 to copy from, so it becomes 0.
    for (int x = 0; x < w; x++) I[x] = h > 1 ? I[w + x] : 0;
}

// The fast rows against the steps as described: random images, sizes, bump
// depths and factors (small, past the vector lanes' 128, past the 32-bit
// range), and the texture or bump being the image drawn into.
TEST_F(MixerTest, BumpMatchesTheStepsOnRandomImages)
{
    // A fixed seed makes every run repeat the same images.
    std::mt19937 rng(8);
    const long long factors[] = {0, 1, -1, 2, 5, -7, 128, -128, 129, 3000, -70000, 1 << 22, (1 << 22) + 1, 2000000000};
    for (int round = 0; round < 120; round++) {
        // Widths and heights start at 1; depth limits bump values to 0 .. depth - 1, which scales
        // the gradients.
        int w = 1 + (int)(rng() % 60), h = 1 + (int)(rng() % 20), depth = 1 + (int)(rng() % 255);
        long long k = factors[round % 14];
        // The alias changes every 14 rounds, so each factor meets all three aliasings within the
        // 120 rounds.
        int alias = (round / 14) % 3;   // 0 apart, 1 texture is the image, 2 bump is the image
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " k " + std::to_string(k) + " alias " +
                     std::to_string(alias) + " depth " + std::to_string(depth));
        Mixer* m = build<Mixer>("m=mixer(op=8,int=" + std::to_string(k) + ");\n", "m");
        // Aliasing is set before filling, so one frame is filled and serves both roles.
        if (alias == 1) m->tex = m->in;
        if (alias == 2) m->bump = m->in;
        Gfx* I = fill(m->in, w, h, [&](int, int) { return (int)(rng() & 255); });
        Gfx* T = alias == 1 ? I : fill(m->tex, w, h, [&](int, int) { return (int)(rng() & 255); });
        Gfx* B = alias == 2 ? I : fill(m->bump, w, h, [&](int, int) { return (int)(rng() % depth); });
        // The reference works on copies taken before streaming.
        std::vector<int> expect(I->pixels, I->pixels + w * h);
        reference_Bump(expect, std::vector<int>(T->pixels, T->pixels + w * h),
                       std::vector<int>(B->pixels, B->pixels + w * h), w, h, k, alias == 1, alias == 2);
        plg_Stream(m, w, h);
        for (int p = 0; p < w * h; p++) ASSERT_EQ(I->pixels[p], expect[p]) << "pixel " << p;
        delete chain;
        chain = nullptr;
    }
}

// Factors from 129 to 256 times a bump difference of 255 pass 32767: the
// displacement must not wrap at 16 bits (k = 256 and a difference of 255
// would wrap to -256, landing inside a 640-wide image). Bump spots of 255 on
// 0 give differences of +-255 both across and down.
TEST_F(MixerTest, BumpFactorsPastSixteenBitsDoNotWrap)
{
    const int w = 640, h = 300;
    for (long long k : {129LL, 200LL, 255LL, 256LL, -255LL, -256LL}) {
        SCOPED_TRACE(k);
        Mixer* m = build<Mixer>("m=mixer(op=8,int=" + std::to_string(k) + ");\n", "m");
        Gfx* I = fill(m->in, w, h, [](int x, int y) { return noise(9, x, y); });
        // Texture values run from 1 to 255, so a lookup inside the image never multiplies by 0.
        Gfx* T = fill(m->tex, w, h, [](int x, int y) { return 1 + noise(10, x, y) % 255; });
        // A spot pixel sees a difference of -255 to its left and above, and the pixel right of or
        // below it sees +255.
        Gfx* B = fill(m->bump, w, h, [](int x, int y) { return x % 37 == 5 && y % 41 == 7 ? 255 : 0; });
        std::vector<int> expect(I->pixels, I->pixels + w * h);
        reference_Bump(expect, std::vector<int>(T->pixels, T->pixels + w * h),
                       std::vector<int>(B->pixels, B->pixels + w * h), w, h, k, false, false);
        plg_Stream(m, w, h);
        for (int p = 0; p < w * h; p++) ASSERT_EQ(I->pixels[p], expect[p]) << "pixel " << p;
        delete chain;
        chain = nullptr;
    }
}

// The smoothing steps as described: linear positions, three per step, each
// the sum of its four neighbours over 4, reads past the end giving 0.
static void reference_Smooth(std::vector<int>& I, int op, int w, int h, int k)
{
    // The ranges below never read before position 0, so only reads past the end need the guard.
    long n = (long)w * h;
    auto at = [&](long q) { return q < n ? I[q] : 0; };
    auto step = [&](long p, long a, long b) {
        // Each step writes three consecutive positions in place, so later positions read values
        // already smoothed, and a step can run over a row end.
        for (long q = p; q < p + 3; q++) I[q] = (at(q - a) + at(q + a) + at(q + b) + at(q - b)) >> 2;
    };
    // Op 10 smooths downward per column, rows 2 to h - 3, with neighbours one and two rows away, k
    // passes per column.
    if (op == 10)
        for (long c = 0; c < w; c++)
            for (int i = 0; i < k; i++)
                for (long o = 2L * w; o < (long)w * (h - 2); o += w) step(c + o, w, 2L * w);
    // Op 11 smooths along each row, columns 2 to w - 3, with neighbours one and two pixels away.
    if (op == 11)
        for (long r = 0; r < n; r += w)
            for (int i = 0; i < k; i++)
                for (long x = 2; x <= w - 3; x++) step(r + x, 1, 2);
    // Op 21 smooths rows 1 to h - 2, columns 1 to w - 2, with the left, right, upper and lower
    // neighbours.
    if (op == 21)
        for (long r = w; r < (long)w * (h - 1); r += w)
            for (int i = 0; i < k; i++)
                for (long x = 1; x <= w - 2; x++) step(r + x, 1, w);
}

TEST_F(MixerTest, SmoothingStepsInPlace)
{
    struct Size {
        int w, h;
    } sizes[] = {{8, 7}, {5, 5}, {1, 9}, {9, 1}, {3, 3}, {6, 12}};
    for (int op : {10, 11, 21})
        for (Size s : sizes)
            for (int k : {1, 3}) {
                SCOPED_TRACE("op " + std::to_string(op) + " " + std::to_string(s.w) + "x" + std::to_string(s.h) +
                             " k " + std::to_string(k));
                Mixer* m = build<Mixer>("m=mixer(op=" + std::to_string(op) + ",int=" + std::to_string(k) + ");\n", "m");
                Gfx* I = fill(m->in, s.w, s.h, [](int x, int y) { return noise(5, x, y); });
                std::vector<int> expect(I->pixels, I->pixels + s.w * s.h);
                reference_Smooth(expect, op, s.w, s.h, k);
                plg_Stream(m, s.w, s.h);
                for (int p = 0; p < s.w * s.h; p++) ASSERT_EQ(I->pixels[p], expect[p]) << "pixel " << p;
                delete chain;
                chain = nullptr;
            }
}

// The fast passes against the steps as described, on random images of
// random sizes (narrow ones, rows shorter and longer than the vector width,
// the image's last row) and pass counts.
TEST_F(MixerTest, SmoothingMatchesTheStepsOnRandomImages)
{
    std::mt19937 rng(24);
    for (int round = 0; round < 150; round++) {
        int op = (int[]){10, 11, 21}[round % 3];
        // k runs from 0 to 3; with 0 no pass runs and the image must stay as it is.
        int w = 1 + (int)(rng() % 70), h = 1 + (int)(rng() % 24), k = (int)(rng() % 4);
        SCOPED_TRACE("op " + std::to_string(op) + " " + std::to_string(w) + "x" + std::to_string(h) + " k " +
                     std::to_string(k));
        Mixer* m = build<Mixer>("m=mixer(op=" + std::to_string(op) + ",int=" + std::to_string(k) + ");\n", "m");
        Gfx* I = fill(m->in, w, h, [&](int, int) { return (int)(rng() & 255); });
        std::vector<int> expect(I->pixels, I->pixels + w * h);
        reference_Smooth(expect, op, w, h, k);
        plg_Stream(m, w, h);
        for (int p = 0; p < w * h; p++) ASSERT_EQ(I->pixels[p], expect[p]) << "pixel " << p;
        delete chain;
        chain = nullptr;
    }
}

TEST_F(MixerTest, SmoothingPassesCountAgainstTheFramesPixels)
{
    // With a bound of 1000: the mixer's request and its input's, 8 x 8 each,
    // leave room for 13 passes of 64 pixels (128 + 832 = 960); 14 pass it.
    long long bound = plg_MaxFramePixels;
    // The bound is global, so its previous value is kept and restored at the end.
    plg_MaxFramePixels = 1000;
    for (int op : {10, 11, 21}) {
        SCOPED_TRACE(op);
        Mixer* most = build<Mixer>("m=mixer(op=" + std::to_string(op) + ",int=13);\n", "m");
        plg_Stream(most, 8, 8);
        delete chain;
        chain = nullptr;
        Mixer* over = build<Mixer>("m=mixer(op=" + std::to_string(op) + ",int=14);\n", "m");
        // The death test's child sends stdout to stderr, where EXPECT_EXIT looks for the message.
        EXPECT_EXIT(
            {
                dup2(2, 1);
                plg_Stream(over, 8, 8);
            },
            ::testing::ExitedWithCode(1), "-> Error: one frame asks for more than 1000 pixels");
        delete chain;
        chain = nullptr;
    }
    plg_MaxFramePixels = bound;
}

TEST(Mixer, FatalRequests)
{
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"s\nm=mixer(op=13);\n}\n", "-> Error: unknown operation request !"},
        {"s\nm=mixer(op=20);\n}\n", "-> Error: unknown operation request !"},
        {"s\nm=mixer(op=22);\n}\n", "-> Error: unknown operation request !"},
        {"s\nm=mixer(op=-1);\n}\n", "-> Error: unknown operation request !"},
        {"s\nm=mixer(op=1e10);\n}\n", "-> Error: unknown operation request !"},
        {"s\nm=mixer(in=m,op=0);\n}\n", "-> Error: requests nest without end: a cycle needs a loop or window !"},
        {"s\nm=mixer(in=m,tex=m,op=3);\n}\n", "-> Error: requests nest without end: a cycle needs a loop or window !"},
        {"s\nm=mixer(in=5);\n}\n", "-> Error: stream request on value plugin !"},
        {"s\nm=mixer(op=21,int=2000000000);\n}\n",
         "-> Error: one frame asks for more than 1073741824 pixels: declarations ask each other for too much !"},
    };
    // Unknown ops: 13 and 20 between the known 12 and 21, 22 past it, -1 and 1e10 outside; in = m
    // is a cycle; in = 5 asks a stream of a number; op 21 with 2000000000 passes asks for more
    // than 2^30 pixels.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        RunResult r = run_Plg(c.script, {"s", "m", "8", "8"});
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
}
