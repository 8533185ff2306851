// Voxel landscape: wrapping map, pixel shade formula, per-column occlusion,
// the horizon, and images wider than the usual 1024 columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "voxel.h"

static Gfx* filled(int w, int h, unsigned char v)
{
    Gfx* g = gfx_Init(w, h);
    memset(g->pixels, v, (size_t)w * h);
    return g;
}

static std::vector<unsigned char> draw(float x, float y, float a, float b, int w, int h)
{
    Gfx* g = filled(w, h, 7);
    EXPECT_EQ(run_Voxel(x, y, a, 255, 255, b, g), g);
    std::vector<unsigned char> out(g->pixels, g->pixels + (size_t)w * h);
    gfx_Done(g);
    return out;
}

static void flat_Ground(unsigned char height, unsigned char shade)
{
    memset(HMap, height, sizeof HMap);
    memset(CMap, shade, sizeof CMap);
}

// Slice ends are truncated toward zero, so the cases keep every slice on
// positive map positions, where a shift by 256 cells changes no bit below 2^24.
TEST(Voxel, LandscapeRepeatsEvery256Cells)
{
    voxel_Prepare();
    struct Case {
        float x, y, a;
    } cases[] = {{110.25f, 103.5f, 0.4f}, {200.75f, 99.125f, 2.5f}, {70, 150, -1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        std::vector<unsigned char> base = draw(c.x, c.y, c.a, 200, 160, 120);
        EXPECT_EQ(draw(c.x + 256, c.y, c.a, 200, 160, 120), base);
        EXPECT_EQ(draw(c.x, c.y + 256, c.a, 200, 160, 120), base);
        EXPECT_NE(draw(c.x + 17, c.y, c.a, 200, 160, 120), base);
    }
}

TEST(Voxel, FlatGroundPixelIsMeanOfBlueAndShade)
{
    struct Case {
        const char* name;
        float b;
        unsigned char pixel;
    } cases[] = {
        {"full blue", 255, 191},          // (255 + 128) >> 1
        {"no blue", 0, 64},
        {"blue 100", 100, 114},
        {"only the low byte stays", 511, 63},   // (511 + 128) >> 1 = 319
    };
    flat_Ground(100, 128);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> img = draw(3, 4, 0.7f, c.b, 40, 48);
        EXPECT_EQ(img[47 * 40 + 20], c.pixel);
    }
}

TEST(Voxel, ColumnsFillFromTheBottomRowUpToTheHorizon)
{
    // Flat ground 30 below the camera on a 48-row image: the farthest slice
    // (d = 23, scale 256) puts the horizon at row (30 * 256 >> 11) + 24 = 27.
    // Rows 28..47 are ground; the horizon row and everything above keep
    // what the image held.
    flat_Ground(100, 128);
    std::vector<unsigned char> img = draw(50, 60, 1.2f, 255, 40, 48);
    for (int x = 0; x < 40; x++)
        for (int y = 0; y < 48; y++) ASSERT_EQ(img[y * 40 + x], y >= 28 ? 191 : 7) << x << "," << y;
}

TEST(Voxel, ImagesWiderThan1024ColumnsDrawEveryColumn)
{
    flat_Ground(100, 128);
    std::vector<unsigned char> img = draw(1, 1, 0, 255, 1500, 48);
    for (int x : {0, 1023, 1024, 1499}) {
        EXPECT_EQ(img[47 * 1500 + x], 191) << x;
        EXPECT_EQ(img[27 * 1500 + x], 7) << x;
    }
}

// A frame as described: the columns emptied, then voxel_Line for every slice
// from near to far.
static void reference_Frame(float x, float y, float a, float b, Gfx* g)
{
    int h = g->height;
    voxel_Begin(g);
    int X = (int)(x * 65536), Y = (int)(y * 65536);
    auto at = [](int px, int py) {
        int xi = (px >> 16) & 255, fx = (px >> 8) & 255, yi = (py >> 16) & 255, fy = (py >> 8) & 255;
        int xn = (xi + 1) & 255, yn = (yi + 1) & 255;
        int top = HMap[yi * 256 + xi] * 256 + (HMap[yi * 256 + xn] - HMap[yi * 256 + xi]) * fx;
        int bottom = HMap[yn * 256 + xi] * 256 + (HMap[yn * 256 + xn] - HMap[yn * 256 + xi]) * fx;
        return (top * 256 + (bottom - top) * fy) >> 16;
    };
    int cam = at(X, Y) - 30;
    float left = a - 0.7853982f, right = a + 0.7853982f;
    for (int d = 0; d < h / 2; d += (d >> 6) + 1) {
        double D = d * 65536.0;
        voxel_Line((int)(X + cos((double)left) * D), (int)(Y + sin((double)left) * D),
                   (int)(X + cos((double)right) * D), (int)(Y + sin((double)right) * D), cam, ((h / 2) * 256) / (d + 1),
                   255, 255, (int)b, g);
    }
}

TEST(Voxel, FrameMatchesTheSlicesAsDescribed)
{
    voxel_Prepare();
    srand(104);
    for (int round = 0; round < 60; round++) {
        int w = 1 + rand() % 700, h = 1 + rand() % 300;
        float x = (float)(rand() % 200000) / 100, y = (float)(rand() % 200000) / 100;
        float a = (float)(rand() % 628) / 100, b = (float)(rand() % 256);
        SCOPED_TRACE(::testing::Message() << w << "x" << h << " at " << x << "," << y << " a " << a << " b " << b);
        Gfx* fast = gfx_Init(w, h);
        for (int k = 0; k < w * h; k++) fast->pixels[k] = (unsigned char)rand();
        Gfx* plain = gfx_Init(w, h);
        memcpy(plain->pixels, fast->pixels, (size_t)w * h);
        // One more slice after each frame shows that the columns' state
        // (module state, shared by both) matches too.
        reference_Frame(x, y, a, b, plain);
        voxel_Line(1 << 20, 0, 3 << 20, 1 << 20, 0, 700, 0, 0, 99, plain);
        run_Voxel(x, y, a, 255, 255, b, fast);
        voxel_Line(1 << 20, 0, 3 << 20, 1 << 20, 0, 700, 0, 0, 99, fast);
        for (int k = 0; k < w * h; k++) ASSERT_EQ(fast->pixels[k], plain->pixels[k]) << "pixel " << k;
        gfx_Done(fast);
        gfx_Done(plain);
    }
}

TEST(Voxel, EmptyImagesReturnAtOnce)
{
    voxel_Prepare();
    for (auto [w, h] : {std::pair{0, 10}, {10, 0}, {0, 0}}) {
        Gfx* g = gfx_Init(w, h);
        EXPECT_EQ(run_Voxel(1, 2, 0.5f, 255, 255, 255, g), g);
        voxel_Line(0, 0, 1 << 20, 1 << 20, 0, 256, 0, 0, 255, g);
        gfx_Done(g);
    }
}

TEST(Voxel, MapsComeFromTheStandardRandomSequence)
{
    srand(12345);
    voxel_Prepare();
    std::vector<unsigned char> h1(HMap, HMap + sizeof HMap), c1(CMap, CMap + sizeof CMap);
    voxel_Prepare();   // continues the sequence: another landscape
    EXPECT_NE(std::vector<unsigned char>(HMap, HMap + sizeof HMap), h1);
    srand(12345);
    voxel_Prepare();
    EXPECT_EQ(std::vector<unsigned char>(HMap, HMap + sizeof HMap), h1);
    EXPECT_EQ(std::vector<unsigned char>(CMap, CMap + sizeof CMap), c1);
}

TEST(Voxel, NonFiniteAndHugeValuesStayInsideTheImage)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    voxel_Prepare();
    Gfx* g = gfx_Init(50, 40);
    for (float v : {nan, inf, -inf, 3e38f, -3e38f, 40000.0f, -40000.0f}) {
        run_Voxel(v, v, v, v, v, v, g);
        run_Voxel(v, 1, 0, 255, 255, 255, g);
        run_Voxel(1, 1, v, 255, 255, 255, g);
    }
    for (int k : {INT_MIN, INT_MAX, 0}) voxel_Line(k, k, INT_MAX, INT_MIN, k, k, 0, 0, k, g);
    gfx_Done(g);
}

// The landscape generator worked out afresh: midpoint displacement with the
// random range step * 8 + 20, three in-place smoothing passes, then shades.
TEST(Voxel, MapsFollowTheGenerator)
{
    for (unsigned seed : {1u, 777u}) {
        SCOPED_TRACE(seed);
        std::vector<int> h(65536, 0);
        auto H = [&](int x, int y) -> int& { return h[(y & 255) * 256 + (x & 255)]; };
        srand(seed);
        H(0, 0) = 128;
        for (int step = 256; step >= 2; step /= 2) {
            int half = step / 2, range = step * 8 + 20;
            auto displace = [&](int m) { return std::clamp(m + rand() % range - (range >> 1), 0, 255); };
            for (int y = 0; y < 256; y += step)
                for (int x = 0; x < 256; x += step) {
                    int a = H(x, y), b = H(x + step, y), c = H(x, y + step), d = H(x + step, y + step);
                    H(x + half, y) = displace((a + b) >> 1);
                    H(x + half, y + half) = displace((a + b + c + d) >> 2);
                    H(x, y + half) = displace((a + c) >> 1);
                }
        }
        for (int pass = 0; pass < 3; pass++)
            for (int y = 0; y < 256; y++)
                for (int x = 0; x < 256; x++) H(x, y) = (H(x, y + 1) + H(x + 1, y) + H(x, y - 1) + H(x - 1, y)) >> 2;
        srand(seed);
        voxel_Prepare();
        for (int y = 0; y < 256; y++)
            for (int x = 0; x < 256; x++) {
                ASSERT_EQ(HMap[y * 256 + x], H(x, y)) << "height at " << x << "," << y;
                int shade = std::clamp((H(x + 1, y + 1) - H(x, y)) * 4 + 128, 0, 255);
                ASSERT_EQ(CMap[y * 256 + x], shade) << "shade at " << x << "," << y;
            }
    }
}

TEST(Voxel, ShadeWalkStartsFromThePreviousSliceEvenWhenThatOneWasHidden)
{
    // A camera on a pit at cell (0, 0) amid ground of height 255 sees only
    // ground below the image: the frame draws nothing, leaving every column
    // at row 16 with shade 0.
    const int W = 4, Hs = 16, b = 100;
    memset(HMap, 255, sizeof HMap);
    memset(CMap, 0, sizeof CMap);
    HMap[0] = 0;
    Gfx* g = filled(W, Hs, 7);
    run_Voxel(0, 0, 0.7853982f, 0, 0, b, g);
    for (int i = 0; i < W * Hs; i++) ASSERT_EQ(g->pixels[i], 7) << "nothing drawn";

    // Slices over flat ground of one height and shade, scale 100, camera 60.
    auto slice = [&](int height, int shade) {
        memset(HMap, height, sizeof HMap);
        memset(CMap, shade, sizeof CMap);
        voxel_Line(0, 0, 4 << 16, 0, 60, 100, 0, 0, b, g);
    };
    // Height 250: ((190 * 100) >> 11) + 8 = 17, wholly below row 16: nothing
    // drawn, but the column's shade becomes 64.
    slice(250, 64);
    for (int i = 0; i < W * Hs; i++) ASSERT_EQ(g->pixels[i], 7) << "hidden slice";
    // Height 10: ((-50 * 100) >> 11) + 8 = -3 + 8 = 5 (the shift rounds down).
    // The shade walks from 64 at row 16 to 192 at row 5 in steps of
    // (128 << 16) / 11 = 762600, skipping row 16; each pixel is
    // (100 + (shade >> 18) * 4) >> 1.
    slice(10, 192);
    const int want[16] = {7, 7, 7, 7, 7, 7, 140, 134, 128, 122, 116, 110, 104, 98, 92, 86};
    for (int col = 0; col < W; col++)
        for (int row = 0; row < Hs; row++) EXPECT_EQ(g->pixels[row * W + col], want[row]) << col << "," << row;
    gfx_Done(g);
}
