// The mapper module: grid layout and reuse, the 8 by 8 block fill (also for
// narrow last blocks), planes and sphere edge cases, the warper, the light
// tables and the plasma.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mapper.h"

// Builds a 256 by 256 texture whose texel at (x, y) is the low byte of (x * 37) ^ (y * 101). Along
// a row the value steps by 37, so texels side by side always differ and a lookup one texel off
// changes the result. Callers release it with gfx_Done.
static Gfx* texture()
{
    Gfx* t = gfx_Init(256, 256);
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) t->pixels[y * 256 + x] = (unsigned char)((x * 37) ^ (y * 101));
    return t;
}

// Makes a w by h image with every byte set to v. The size is multiplied as size_t, so large sizes
// do not overflow int.
static Gfx* filled(int w, int h, unsigned char v)
{
    Gfx* g = gfx_Init(w, h);
    memset(g->pixels, v, (size_t)w * h);
    return g;
}

// Reads pixel (x, y) with the width as the row stride. There is no bounds check, so callers keep x
// and y inside the image.
static unsigned char at(Gfx* g, int x, int y)
{
    return g->pixels[y * g->width + x];
}

// Each case expects one grid point per block corner. Blocks are 8 pixels, a last partial block
// counts as one, and one more point closes the far edge. For 300 by 200, 37 full columns plus one
// of 4 pixels make 38 blocks and 39 points, and 25 rows give 26 points. Even a 1 by 1 image gets 2
// by 2.
TEST(Mapper, GridLayout)
{
    struct Case {
        int w, h, grid_x, grid_y;
    } cases[] = {
        {256, 256, 33, 33}, {300, 200, 39, 26}, {7, 9, 2, 3}, {8, 8, 2, 2}, {1, 1, 2, 2}, {640, 480, 81, 61},
    };
    Gfx* tex = texture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        Gfx* g = gfx_Init(c.w, c.h);
        // The mapper hands back the image it drew into, and xres and yres record that image's
        // size.
        EXPECT_EQ(run_Mapper(0, 0, 0, 0.2f, 0, 0, 128, 0, 0, 3, tex, g), g);
        MapState s = map_State();
        EXPECT_EQ(s.grid_x, c.grid_x);
        EXPECT_EQ(s.grid_y, c.grid_y);
        EXPECT_EQ(s.xres, c.w);
        EXPECT_EQ(s.yres, c.h);
        gfx_Done(g);
    }
    gfx_Done(tex);
}

TEST(Mapper, GridArraysAreReusedGrownAndBroughtBackAfterDone)
{
    Gfx* tex = texture();
    Gfx* a = gfx_Init(256, 256);
    Gfx* big = gfx_Init(320, 240);
    Gfx* small = gfx_Init(64, 64);
    // Frees any grid arrays left by earlier tests, so the first run below allocates exactly 33 by
    // 33 points for the 256 by 256 image.
    map_Done();
    run_Mapper(0, 0, 0, 0, 0, 0, 128, 0, 0, 0, tex, a);
    const int32_t* first = map_State().grid_u;
    EXPECT_EQ(map_State().grid_size, 33 * 33);
    // A second run at the same size keeps the same array.
    run_Mapper(0, 0, 0, 0, 0, 0, 128, 0, 0, 0, tex, a);
    EXPECT_EQ(map_State().grid_u, first);
    // 320 by 240 needs 41 by 31 points, more than are held, so the arrays grow and may move.
    run_Mapper(0, 0, 0, 0, 0, 0, 128, 0, 0, 0, tex, big);
    EXPECT_EQ(map_State().grid_size, 41 * 31);
    const int32_t* grown = map_State().grid_u;
    // A smaller image keeps the larger capacity and the same pointer; the arrays do not shrink
    // here.
    run_Mapper(0, 0, 0, 0, 0, 0, 128, 0, 0, 0, tex, small);
    EXPECT_EQ(map_State().grid_size, 41 * 31);
    EXPECT_EQ(map_State().grid_u, grown);
    // Snapshot of the small picture drawn with the grown arrays, to compare once they are freed
    // and allocated afresh.
    std::vector<unsigned char> before(small->pixels, small->pixels + 64 * 64);

    map_Done();
    MapState s = map_State();
    EXPECT_EQ(s.grid_u, nullptr);
    EXPECT_EQ(s.grid_size, 0);
    // Clearing the picture makes the rerun draw every pixel again, so equality shows that fresh
    // arrays give the same image as reused ones.
    memset(small->pixels, 0, 64 * 64);
    run_Mapper(0, 0, 0, 0, 0, 0, 128, 0, 0, 0, tex, small);
    EXPECT_NE(map_State().grid_u, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(small->pixels, small->pixels + 64 * 64), before);
    for (Gfx* g : {tex, a, big, small}) gfx_Done(g);
}

TEST(Mapper, SkewOfHalfTheWidthGivesHorizontalStripes)
{
    Gfx* tex = texture();
    for (int type = 0; type < 6; type++) {
        SCOPED_TRACE(type);
        Gfx* g = gfx_Init(256, 200);
        // Sphere types 2 and 5 use z as the eye position (see reference_Point), so -200 keeps the
        // eye inside the radius-256 sphere and every ray hits it. The other types get 30.
        float z = type % 3 == 2 ? -200 : 30;
        run_Mapper(10, 20, z, 0.3f, 0.2f, 0.1f, 128, 0, 0, type, tex, g);
        int varying = 0;
        // Counts rows whose pixels 3 and 250 differ, showing that the unskewed view is not already
        // striped.
        for (int y = 0; y < 200; y++) varying += at(g, 3, y) != at(g, 250, y);
        EXPECT_GT(varying, 0) << "without skew the rows are not stripes";
        // hskew 128 on a 256-wide image makes left = hskew - 128 and right = 128 - hskew both 0.
        // All corner rays of a row then coincide, so each row shows a single texel.
        run_Mapper(10, 20, z, 0.3f, 0.2f, 0.1f, 128, 128, 0, type, tex, g);
        for (int y = 0; y < 200; y++)
            for (int x = 1; x < 256; x++) ASSERT_EQ(at(g, x, y), at(g, 0, y)) << x << "," << y;
        gfx_Done(g);
    }
    gfx_Done(tex);
}

TEST(Mapper, SphereShadeBelowZeroAndMissedRaysGiveBlack)
{
    Gfx* white = filled(256, 256, 255);
    Gfx* g = gfx_Init(128, 128);
    struct Case {
        const char* name;
        int type;
        float z;
        int centre_lo, centre_hi, corner;
    } cases[] = {
        {"unshaded sphere", 2, -1000, 255, 255, 255},           // missed rays fetch texel (0, 0)
        {"shaded sphere, near", 5, -1000, 100, 200, 0},         // shade 0xFFFF - 744 * 40.96
        {"shaded sphere, far: shade below 0", 5, -2000, 0, 0, 0},
    };
    // The texture is all white, so any dark pixel comes from the shade. From z = -1000 the ray
    // straight ahead meets the sphere near z = -256, 744 units on: 744 * 40.96 = 30474, leaving
    // 35061 of 0xFFFF, a middle shade. From z = -2000 the 1744 units give 71434, more than 0xFFFF,
    // so the shade is clamped to 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run_Mapper(0, 0, c.z, 0, 0, 0, 128, 0, 0, c.type, white, g);
        EXPECT_GE(at(g, 64, 64), c.centre_lo);
        EXPECT_LE(at(g, 64, 64), c.centre_hi);
        EXPECT_EQ(at(g, 0, 0), c.corner);
        MapState s = map_State();   // the corner ray misses the sphere
        EXPECT_EQ(s.grid_u[0], 0);
        EXPECT_EQ(s.grid_v[0], 0);
        // grid_c is checked only for the shaded type, where a missed ray's shade of 0 turns the
        // white corner texel black.
        if (c.type == 5) {
            EXPECT_EQ(s.grid_c[0], 0);
        }
    }
    gfx_Done(white);
    gfx_Done(g);
}

TEST(Mapper, TunnelAndPlanesCoverTheImage)
{
    // Every pixel is overwritten: a picture of 1s must not survive anywhere
    // when the texture holds no 1 (unshaded, so every pixel is a texel).
    Gfx* tex = texture();
    // Texels of value 1 become 2, so a 1 left in the output can only be a pixel the mapper did not
    // write.
    for (int i = 0; i < 256 * 256; i++)
        if (tex->pixels[i] == 1) tex->pixels[i] = 2;
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        // 203 by 157 leaves a 3-pixel last block column and a 5-row last block row, so the partial
        // edge blocks must be covered too.
        Gfx* g = filled(203, 157, 1);
        run_Mapper(5, -7, 100, 0.1f, 0.4f, 1.3f, 160, 10, -5, type, tex, g);
        for (int i = 0; i < 203 * 157; i++) ASSERT_NE(g->pixels[i], 1) << i;
        gfx_Done(g);
    }
    gfx_Done(tex);
}

TEST(Warper, WithoutWavesCopiesTheTextureOneToOne)
{
    // 300 by 203: the last block column is 4 pixels wide and the last block
    // row 3 high; both step by an eighth of their corner span, one texel per pixel.
    Gfx* tex = texture();
    struct Case {
        float x, y;
    } cases[] = {{0, 0}, {10, -20}, {-300, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Gfx* g = gfx_Init(300, 203);
        // With no waves each grid point is (x + 8c, y + 8r) in 8.8 fixed point, so the pixels step
        // one texel each.
        EXPECT_EQ(run_Warper(c.x, c.y, 0, 0, 0, 0, tex, g), g);
        for (int y = 0; y < 203; y++)
            for (int x = 0; x < 300; x++)
                ASSERT_EQ(at(g, x, y), at(tex, (x + (int)c.x) & 255, (y + (int)c.y) & 255)) << x << "," << y;
        gfx_Done(g);
    }
    gfx_Done(tex);
}

TEST(Warper, NarrowLastBlockShowsHalfItsSpan)
{
    // With waves the corner points of the last block column are 8 pixels of
    // wave apart; a 4-pixel block walks only the first half of that span.
    Gfx* tex = gfx_Init(256, 256);
    // Each texel holds its column, so a pixel's value names the texture column it read.
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) tex->pixels[y * 256 + x] = (unsigned char)x;
    Gfx* g = gfx_Init(300, 8);
    run_Warper(0, 0, 0, 0, 0, 0, tex, g);
    // Pixel 296 starts the last, 4-pixel block and reads column 296 & 255 = 40. Pixel 299 ends the
    // block at 43, still one texel per pixel.
    EXPECT_EQ(at(g, 296, 0), 296 & 255);
    EXPECT_EQ(at(g, 299, 0), 299 & 255);
    // Grid arrays are column-major (index c * grid_y + r). 300 pixels need 38 blocks and so 39
    // columns of points, and column 38 sits at x = 8 * 38 = 304, four pixels past the image, in
    // 8.8 fixed point.
    MapState s = map_State();
    ASSERT_EQ(s.grid_x, 39);
    EXPECT_EQ(s.grid_u[38 * s.grid_y], 304 * 256);   // the point beyond the image
    gfx_Done(tex);
    gfx_Done(g);
}

TEST(Warper, ShadedGridValues)
{
    Gfx* white = filled(256, 256, 255);
    Gfx* g = gfx_Init(64, 64);
    struct Case {
        const char* name;
        float x, y;
        int32_t shade_1_1;
    } cases[] = {
        {"above 255 is capped", 5000, 5000, 255 * 256},
        {"below 0 becomes 0", -5000, -5000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Type 1 shades each point as sin(py) * u / 256 + sin(px) * v / 256, clamps it to 0..255
        // and stores it times 256. At point (1, 1) both phases are positive, so offsets of 5000
        // push the sum near 985, far above 255, and offsets of -5000 push it far below 0.
        run_Warper(c.x, c.y, 3, 4, 0.5f, 1, white, g);
        MapState s = map_State();
        EXPECT_EQ(s.grid_c[0], 0) << "first point: both phases 0";
        EXPECT_EQ(s.grid_c[1 * s.grid_y + 1], c.shade_1_1);
        // Pixel (0, 0) lies on the first point, whose shade of 0 makes it 0 even on the white
        // texture.
        EXPECT_EQ(at(g, 0, 0), 0);
    }
    gfx_Done(white);
    gfx_Done(g);
}

TEST(Light, CentreAndReach)
{
    // centre is the pixel under the light, at distance 0. For kind 1, (255 * 65535) >> 16 = 254,
    // then (255 * 254) >> 8 = 253. A level of 255 or more is capped, which gives (255 * 255) >> 8
    // = 254.
    struct Case {
        const char* name;
        int rgb, i, type;
        int centre;
    } cases[] = {
        {"kind 1 at full light", 255, 255, 1, 253},   // (255 * ((255 * 65535) >> 16)) >> 8
        {"kind 0 caps the level at 255", 255, 255, 0, 254},
        {"kind 2 wraps the product and still caps", 255, 255, 2, 254},
        {"grey 100 under kind 2", 100, 255, 2, 99},
        {"no intensity", 255, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The background of 9 is replaced, not added to, as the 0 of the no-intensity case shows.
        Gfx* g = filled(400, 300, 9);
        EXPECT_EQ(run_Light(200, 150, c.rgb, c.rgb, c.rgb, c.i, c.type, g), g);
        EXPECT_EQ(at(g, 200, 150), c.centre);
        gfx_Done(g);
    }
    Gfx* g = filled(400, 300, 9);
    run_Light(200, 150, 255, 255, 255, 255, 1, g);
    // Kind 1 reaches less than 128 pixels on either axis: a pixel 120 away is still lit and one
    // 128 away is 0, matching sqrt_table[128] = 0 in the next test.
    for (auto [x, y, lit] : {std::tuple{328, 150, false}, {72, 150, false}, {200, 22, false}, {200, 278, false},
                             {320, 150, true}, {80, 150, true}, {200, 30, true}})
        EXPECT_EQ(at(g, x, y) > 0, lit) << x << "," << y;
    gfx_Done(g);
}

TEST(Light, TablesUseSinglePrecisionConstants)
{
    Gfx* g = gfx_Init(16, 16);
    // Runs the first three kinds in turn; the last, kind 2, leaves table pointing at div_table.
    for (int type = 0; type < 3; type++) run_Light(0, 0, 255, 255, 255, 255, type, g);
    MapState s = map_State();
    EXPECT_EQ(s.table, s.div_table);
    // Entry 0 (distance 0) divides by 0.3 in place of the distance. The expected quotients are
    // formed in float before truncating.
    EXPECT_EQ(s.sqrt_div_table[0], (int32_t)(655350.0f / 0.3f));
    EXPECT_EQ(s.div_table[0], (int32_t)(6553500.0f / 0.3f));
    EXPECT_EQ(s.sqrt_table[0], 65535);
    EXPECT_EQ(s.sqrt_table[127], (int32_t)(1 * 511.9921875));
    EXPECT_EQ(s.sqrt_table[128], 0);
    // The last entry, row 299 and column 511, divides by sqrt(299^2 + 511^2) rounded to float.
    EXPECT_EQ(s.sqrt_div_table[299 * 512 + 511], (int32_t)(655350.0f / (float)sqrt(299.0 * 299 + 511 * 511)));
    // map_Done also frees the light tables; the next run_Light call builds them again.
    map_Done();
    EXPECT_EQ(map_State().sqrt_table, nullptr);
    run_Light(3, 3, 255, 255, 255, 255, 4, g);   // rebuilt on use after map_Done
    EXPECT_EQ(map_State().sqrt_table[0], 65535);
    gfx_Done(g);
}

TEST(Light, DistancesClampAt511ColumnsAnd299Rows)
{
    // Far outside the image every pixel reads table entry (299, 511).
    Gfx* g = gfx_Init(64, 48);
    // With the light at (-1000, -1000) every distance clamps to (299, 511). Worked: 6553500 /
    // (89401 + 261121) truncates to 18, and (100000 * 18) >> 16 = 27. Every pixel is then (255 *
    // 27) >> 8 = 26, the last column included, since it copies its neighbour.
    run_Light(-1000, -1000, 255, 255, 255, 100000, 2, g);
    unsigned level = (100000u * (uint32_t)(int32_t)(6553500.0f / (float)(299 * 299 + 511 * 511))) >> 16;
    for (int i = 0; i < 64 * 48; i++) ASSERT_EQ(g->pixels[i], (255 * level) >> 8) << i;
    // Only the rows clamp: every row is the same, the columns still vary.
    run_Light(20, 5000, 255, 255, 255, 100000, 2, g);
    for (int y = 1; y < 48; y++) ASSERT_EQ(memcmp(g->pixels, g->pixels + y * 64, 64), 0) << y;
    EXPECT_NE(at(g, 20, 0), at(g, 60, 0));
    gfx_Done(g);
}

TEST(Light, AddedLightShiftsThePictureLeft)
{
    // Types 3 to 5 add the pixel's right-hand neighbour to the light, capped at 255. With
    // intensity 0 the light adds nothing, and the picture just moves one column left.
    for (int type = 3; type < 6; type++) {
        SCOPED_TRACE(type);
        Gfx* g = gfx_Init(50, 10);
        // The value changes from each pixel to the next, so a shift by any other amount would
        // show.
        for (int i = 0; i < 500; i++) g->pixels[i] = (unsigned char)(i * 5 + i / 50);
        std::vector<unsigned char> old(g->pixels, g->pixels + 500);
        run_Light(25, 5, 255, 255, 255, 0, type, g);
        for (int y = 0; y < 10; y++) {
            for (int x = 0; x < 49; x++) ASSERT_EQ(at(g, x, y), old[y * 50 + x + 1]) << x << "," << y;
            ASSERT_EQ(at(g, 49, y), old[y * 50 + 49]) << "the last column repeats the one before it";
        }
        gfx_Done(g);
    }
    Gfx* g = filled(300, 80, 1);
    // Type 4 lights the centre with 253, as kind 1 does, and adds the 1 to its right. At (250, 5)
    // the light is out of reach, so only the neighbour's 1 remains.
    run_Light(50, 40, 255, 255, 255, 255, 4, g);
    EXPECT_EQ(at(g, 50, 40), 254);   // 253 + the 1 to its right
    EXPECT_EQ(at(g, 250, 5), 1);
    // Run again, 253 plus the 254 now to its right caps at 255.
    run_Light(50, 40, 255, 255, 255, 255, 4, g);
    EXPECT_EQ(at(g, 50, 40), 255);   // saturates
    gfx_Done(g);
}

// The light's pixel loop as described, over the table the call chose.
static void reference_Light(std::vector<unsigned char>& p, int w, int h, int x, int y, int r, int g, int b, int i,
                            int type, const int32_t* table)
{
    // L is the grey level: the mean of r, g and b, kept to a byte. The function needs w of at
    // least 2, since the last column copies column w - 2.
    unsigned L = (unsigned)((r + g + b) / 3) & 255;
    for (int row = 0; row < h; row++) {
        // Holds the row's values before this pass; types above 2 add from the right neighbour in
        // this copy.
        std::vector<unsigned char> old(p.begin() + row * w, p.begin() + row * w + w);
        for (int col = 0; col < w - 1; col++) {
            // Distances are taken in long long so that far-off centres do not overflow the
            // subtraction, then clamped to the table's 300 rows and 512 columns.
            long long dy = std::min<long long>(std::llabs((long long)row - y), 299);
            long long dx = std::min<long long>(std::llabs((long long)x - col), 511);
            // The product is formed in 32 bits, so large intensities wrap before the shift; the
            // level is then capped at 255.
            unsigned a = ((uint32_t)i * (uint32_t)table[dy * 512 + dx]) >> 16;
            unsigned v = (L * std::min(a, 255u)) >> 8;
            if (type > 2) v = std::min(255u, v + old[col + 1]);
            p[row * w + col] = (unsigned char)v;
        }
        // The last column repeats the freshly written column before it.
        p[row * w + w - 1] = p[row * w + w - 2];
    }
}

// The row spans (beyond the reach, towards and away from the centre) against
// the plain loop: random sizes, centres inside and far outside, intensities
// that wrap, every type, on random pictures.
TEST(Light, MatchesThePlainLoopOnRandomPictures)
{
    // A fixed seed makes a failing round repeat the same case.
    srand(112);
    for (int round = 0; round < 200; round++) {
        // Width starts at 2, the smallest size reference_Light handles, and the rounds cycle
        // through all six types.
        int w = 2 + rand() % 1200, h = 1 + rand() % 5, type = round % 6;
        int x = rand() % 3000 - 1500, y = rand() % 800 - 400;
        // Every fourth round takes a full-range intensity so that i times the table entry wraps;
        // the other rounds stay below 300.
        int i = round % 4 == 0 ? rand() : rand() % 300, r = rand() % 256, g = rand() % 256, b = rand() % 256;
        SCOPED_TRACE(::testing::Message() << w << "x" << h << " at " << x << "," << y << " i " << i << " type " << type);
        Gfx* img = gfx_Init(w, h);
        for (int k = 0; k < w * h; k++) img->pixels[k] = (unsigned char)rand();
        std::vector<unsigned char> expect(img->pixels, img->pixels + w * h);
        run_Light(x, y, r, g, b, i, type, img);
        // Checked against the table run_Light left in map_State, the one it chose for this type.
        reference_Light(expect, w, h, x, y, r, g, b, i, type, map_State().table);
        for (int k = 0; k < w * h; k++) ASSERT_EQ(img->pixels[k], expect[k]) << "pixel " << k;
        gfx_Done(img);
    }
    // Frees the tables and grid arrays this test built.
    map_Done();
}

TEST(Light, LastColumnTakesThePixelBeforeIt)
{
    Gfx* g = gfx_Init(100, 20);
    run_Light(99, 10, 255, 255, 255, 255, 1, g);
    // The light sits on column 99. The last column copies column 98, one pixel from the centre, so
    // it stays below the 253 at distance 0.
    EXPECT_EQ(at(g, 99, 10), at(g, 98, 10));
    EXPECT_LT(at(g, 99, 10), 253);
    gfx_Done(g);
}

TEST(Plazma, TableSizeAndRange)
{
    // The table is twice the image in each direction, 640 by 480 bytes, and is released with free.
    unsigned char* t = map_InitPlazma(320, 240);
    int lo = 255, hi = 0;
    for (int i = 0; i < 640 * 480; i++) {
        // 127 plus 127 times a product of cos and sin cannot pass 254. The lowest and highest
        // values found show that nearly the whole range is used.
        ASSERT_LE(t[i], 254) << i;
        lo = std::min(lo, (int)t[i]);
        hi = std::max(hi, (int)t[i]);
    }
    EXPECT_LE(lo, 5);
    EXPECT_GE(hi, 249);
    free(t);
}

TEST(Plazma, WindowsAndBrightness)
{
    const int w = 70, h = 40;   // 16-pixel steps and a tail of 6
    unsigned char* t = map_InitPlazma(w, h);
    // Table rows are 2w bytes long.
    auto cell = [&](int x, int y) { return (int)t[y * 2 * w + x]; };
    struct Case {
        // Windows clamp x to 0..w and y to 0..h, so a w by h window stays inside the 2w by 2h
        // table: -5 becomes 0, 1000 becomes 40 and 9999 becomes 70. A b of 256 has low byte 0 and
        // blacks out the image.
        const char* name;
        int x1, y1, x2, y2, x3, y3, b;
        int wx1, wy1, wx2, wy2, wx3, wy3;   // windows after clamping
        int bright;
    } cases[] = {
        {"one window", 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255},
        {"three windows", 3, 1, 70, 40, 10, 20, 200, 3, 1, 70, 40, 10, 20, 200},
        {"brightness is the low byte of b", 0, 0, 5, 5, 9, 9, 256, 0, 0, 5, 5, 9, 9, 0},
        {"corners clamp into the table", -5, 1000, 9999, -3, 70, 41, 255, 0, 40, 70, 0, 70, 40, 255},
        {"odd brightness", 1, 2, 3, 4, 5, 6, 77, 1, 2, 3, 4, 5, 6, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gfx* g = filled(w, h, 77);
        // Each pixel is (bright * mean of three cells) >> 8, one cell from each window at its
        // corner plus the pixel's offset. The arguments 1, 2 and 9 do not enter the expected
        // value.
        EXPECT_EQ(run_Plazma(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, 1, 2, c.b, 9, t, g), g);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                int mean = (cell(c.wx1 + x, c.wy1 + y) + cell(c.wx2 + x, c.wy2 + y) + cell(c.wx3 + x, c.wy3 + y)) / 3;
                ASSERT_EQ(at(g, x, y), (c.bright * mean) >> 8) << x << "," << y;
            }
        gfx_Done(g);
    }
    free(t);
}

TEST(Renderers, EmptyImagesReturnAtOnce)
{
    Gfx* tex = texture();
    // Built at width 0, so it holds no cells; the empty images below draw nothing from it.
    unsigned char* t = map_InitPlazma(0, 5);
    for (auto [w, h] : {std::pair{0, 10}, {10, 0}, {0, 0}}) {
        Gfx* g = gfx_Init(w, h);
        EXPECT_EQ(run_Mapper(0, 0, 0, 0, 0, 0, 128, 0, 0, 4, tex, g), g);
        EXPECT_EQ(run_Warper(0, 0, 1, 1, 1, 1, tex, g), g);
        EXPECT_EQ(run_Light(0, 0, 255, 255, 255, 255, 3, g), g);
        EXPECT_EQ(run_Plazma(0, 0, 0, 0, 0, 0, 255, 255, 255, 0, t, g), g);
        gfx_Done(g);
    }
    Gfx* one = filled(1, 6, 42);
    // A one-pixel-wide image must stay 42 in every row.
    run_Light(0, 0, 255, 255, 255, 255, 1, one);
    for (int y = 0; y < 6; y++) EXPECT_EQ(one->pixels[y], 42);
    gfx_Done(one);
    free(t);
    gfx_Done(tex);
}

TEST(Renderers, NonFiniteAndHugeValuesStayInsideTheImages)
{
    // Every value a script can produce, down to NaN and infinities, draws
    // something defined (checked by the sanitizer build) and every mapper
    // type still overwrites all pixels of a picture whose texture has no 1.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float values[] = {nan, inf, -inf, 3e38f, -3e38f, 1e9f, 0};
    Gfx* tex = texture();
    for (int i = 0; i < 256 * 256; i++)
        if (tex->pixels[i] == 1) tex->pixels[i] = 2;
    Gfx* g = gfx_Init(37, 21);
    for (float v : values)
        for (int type = 0; type < 6; type++) {
            memset(g->pixels, 1, 37 * 21);
            // All nine view values at once, then z alone and fov alone with an ordinary view, for
            // each value and type.
            run_Mapper(v, v, v, v, v, v, v, v, v, type, tex, g);
            run_Mapper(0, 0, v, 0, 0, 0, 128, 0, 0, type, tex, g);
            run_Mapper(0, 0, 0, 0, 0, 0, v, 0, 0, type, tex, g);
            // The 1-free check follows the fov-only call and is made for types 0 to 2.
            if (type < 3) {
                for (int i = 0; i < 37 * 21; i++) ASSERT_NE(g->pixels[i], 1) << v << " " << type;
            }
            // type & 1 alternates between the two warper types.
            run_Warper(v, v, v, v, v, type & 1, tex, g);
            run_Warper(0, 0, v, 0, 0, type & 1, tex, g);
        }
    // Extreme ints go into every argument of run_Light, positions and intensity included.
    for (int k : {INT_MIN, INT_MAX, -1, 1 << 30})
        for (int type = 0; type < 6; type++) run_Light(k, k, k, k, k, k, type, g);
    gfx_Done(g);
    gfx_Done(tex);
}

// The ray of grid point (c, r) and its texture coordinates, worked out in
// double precision from the mapper's formulas: M = Rx(a) Ry(b) Rz(c) applied
// to row vectors, corner rays normalised, the grid divided by grid_x and
// grid_y (not one less), the eye at z = -128 except for the sphere.
namespace {
// Double-precision 3-vector for the reference ray maths.
struct D3 {
    double x, y, z;
};
D3 operator+(D3 a, D3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3 operator-(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 operator*(double t, D3 a) { return {t * a.x, t * a.y, t * a.z}; }
double dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct MapView {
    float x, y, z, a, b, c, fov, hskew, vskew;
};

// Turns v about x by a, then about y by b, then about z by c.
D3 rotate(D3 v, double a, double b, double c)
{
    v = {v.x, v.y * cos(a) - v.z * sin(a), v.y * sin(a) + v.z * cos(a)};   // Rx
    v = {v.x * cos(b) + v.z * sin(b), v.y, -v.x * sin(b) + v.z * cos(b)};   // Ry
    return {v.x * cos(c) - v.y * sin(c), v.x * sin(c) + v.y * cos(c), v.z};  // Rz
}

struct GridPoint {
    double u, v, s;
};

GridPoint reference_Point(const MapView& m, int type, int w, int h, int gx, int gy, int c, int r)
{
    // The half sizes use integer division, so an odd width of 73 gives 36.
    double hx = w / 2, hy = h / 2;
    // Skew pulls the corners inward: hskew 6 on width 72 puts them at x = -30 and 30.
    double left = m.hskew - hx, right = hx - m.hskew, top = m.vskew - hy, bottom = hy - m.vskew;
    auto corner = [&](double px, double py) {
        D3 d = rotate({px, py, m.fov}, m.a, m.b, m.c);
        return (1 / sqrt(dot(d, d))) * d;
    };
    D3 tl = corner(left, top), tr = corner(right, top), bl = corner(left, bottom), br = corner(right, bottom);
    // Rows run from top to bottom at r / gy, so with gy = 7 the last row, 6, stops at six sevenths
    // of the span.
    D3 L = tl + (double(r) / gy) * (bl - tl), R = tr + (double(r) / gy) * (br - tr);
    D3 d = L + (double(c) / gx) * (R - L);
    // Each surface is sized by 256: the plane y + z = 512, the cylinder x^2 + y^2 = 256^2, and the
    // sphere of radius 256 about the origin.
    const double rad = 256;
    D3 o = {m.x, m.y, type % 3 == 2 ? m.z : -128.0};
    GridPoint p{};
    double t;
    if (type % 3 == 0) {
        // fabs keeps the distance positive even when the ray points away from the plane.
        t = fabs((o.y + o.z - 2 * rad) / (d.y + d.z));
        D3 hit = o + t * d;
        p.u = (int)(fabs(hit.x + 512) * 51.2);
        p.v = (int)(fabs(m.z + hit.z) * 102.4);
    } else {
        // The tunnel leaves z out, so only x and y enter the quadratic; the sphere uses all three.
        double A = type % 3 == 1 ? d.x * d.x + d.y * d.y : dot(d, d);
        double B = type % 3 == 1 ? 2 * (o.x * d.x + o.y * d.y) : 2 * dot(o, d);
        double C = (type % 3 == 1 ? o.x * o.x + o.y * o.y : dot(o, o)) - rad * rad;
        // Takes the smaller root, the nearer crossing, since A is positive.
        t = (-B - sqrt(B * B - 4 * A * C)) / (2 * A);
        D3 hit = o + t * d;
        if (type % 3 == 1) {
            p.u = (int)(fabs(hit.z + m.z) * 51.2);
            p.v = (int)(fabs(atan2(hit.y, hit.x)) * 20860.756700940907);
        } else {
            // The sphere maps x and y straight to texture coordinates around texel 128, in 8.8
            // fixed point.
            p.u = (int)((128 - hit.x * 0.5) * 256);
            p.v = (int)((128 - hit.y * 0.5) * 256);
        }
    }
    // Shade falls by 40.96 per unit of depth between eye and hit and stops at 0: 744 units give
    // 0xFFFF - 30474 = 35061.
    p.s = std::max(0, 0xFFFF - (int)(fabs(o.z - (o + t * d).z) * 40.96));
    return p;
}

// Grid values are single precision in the mapper: allow two units of
// rounding, far below what a changed constant, eye or divisor moves them.
void expect_Near(const char* what, int32_t got, double want, int c, int r)
{
    // For example, a want of 100000 allows a difference of 3.
    EXPECT_LE(fabs(got - want), 2 + fabs(want) * 1e-5) << what << " at grid point " << c << "," << r;
}
}  // namespace

TEST(Mapper, GridPointsFollowTheRayFormulas)
{
    // 72 by 44: grid 10 by 7 with a 4-row last block. The view is turned
    // about all three axes, so swapping the axis order moves every ray.
    struct Case {
        const char* name;
        int type;
        MapView m;
    } cases[] = {
        {"planes", 0, {3, -5, 20, 0.3f, -0.2f, 0.5f, 128, 0, 0}},
        {"planes, skewed, depth shaded", 3, {-7, 2, -40, 0.1f, 0.25f, -0.4f, 100, 6, 4}},
        {"tunnel", 1, {10, -20, 35, 0.2f, 0.3f, 0.7f, 128, 0, 0}},
        {"tunnel, depth shaded", 4, {-30, 12, 0, -0.5f, 0.2f, 0.1f, 90, 3, 5}},
        {"sphere", 2, {10, -20, 30, 0.4f, -0.3f, 0.2f, 128, 0, 0}},
        {"sphere, depth shaded", 5, {-40, 25, -60, 0.2f, 0.6f, -0.3f, 140, 2, 7}},
    };
    Gfx* tex = texture();
    Gfx* g = gfx_Init(72, 44);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const MapView& m = k.m;
        run_Mapper(m.x, m.y, m.z, m.a, m.b, m.c, m.fov, m.hskew, m.vskew, k.type, tex, g);
        MapState s = map_State();
        ASSERT_EQ(s.grid_x, 10);
        ASSERT_EQ(s.grid_y, 7);
        for (int c = 0; c < s.grid_x; c++)
            for (int r = 0; r < s.grid_y; r++) {
                GridPoint p = reference_Point(m, k.type, 72, 44, s.grid_x, s.grid_y, c, r);
                expect_Near("u", s.grid_u[c * s.grid_y + r], p.u, c, r);
                expect_Near("v", s.grid_v[c * s.grid_y + r], p.v, c, r);
                // Shade is checked only for the depth-shaded types 3 to 5.
                if (k.type >= 3) expect_Near("shade", s.grid_c[c * s.grid_y + r], p.s, c, r);
            }
    }
    gfx_Done(g);
    gfx_Done(tex);
}

TEST(Warper, GridPointsFollowTheWaveFormulas)
{
    // Row phase py grows by pi/34 per grid row, column phase px by pi/30 per
    // grid column, both in single precision; K1 = sin(sin(amp) cos(py)),
    // K2 = sin(cos(amp) sin(py)).
    struct Case {
        const char* name;
        float x, y, dx, dy, amp;
        int type;
    } cases[] = {
        {"waves", 5, -3, 12, 7, 0.8f, 0},
        {"waves, shaded", 40, 60, 20, -9, 2.1f, 1},
        {"negative amplitude phase, shaded", -11, 90, 6, 15, -1.3f, 1},
    };
    Gfx* tex = texture();
    Gfx* g = gfx_Init(90, 70);   // grid 13 by 10
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        run_Warper(k.x, k.y, k.dx, k.dy, k.amp, k.type, tex, g);
        MapState s = map_State();
        ASSERT_EQ(s.grid_x, 13);
        ASSERT_EQ(s.grid_y, 10);
        float py = 0;
        // py is summed in float row by row rather than computed as r times the step, so it carries
        // the rounding of repeated single-precision additions.
        for (int r = 0; r < s.grid_y; r++, py += 0.09239978392911156f) {
            // K1 and K2 depend only on the row.
            double k1 = sin(sin((double)k.amp) * cos((double)py)), k2 = sin(cos((double)k.amp) * sin((double)py));
            float px = 0;
            for (int c = 0; c < s.grid_x; c++, px += 0.10471975511965977f) {
                // Truncated toward zero into 8.8 fixed point.
                double u = (int)((k.x + 8 * c + k.dx * (sin((double)px) + k1)) * 256);
                double v = (int)((k.y + 8 * r + k.dy * (cos((double)px) + k2)) * 256);
                expect_Near("u", s.grid_u[c * s.grid_y + r], u, c, r);
                expect_Near("v", s.grid_v[c * s.grid_y + r], v, c, r);
                if (k.type == 0) continue;
                // Shade uses the truncated u and v, turned back into pixels, then is clamped to
                // 0..255 and stored times 256.
                double shade = sin((double)py) * u / 256 + sin((double)px) * v / 256;
                shade = std::min(255.0, std::max(0.0, shade));
                expect_Near("shade", s.grid_c[c * s.grid_y + r], (int)(shade * 256), c, r);
            }
        }
    }
    gfx_Done(g);
    gfx_Done(tex);
}

TEST(Plazma, TableFormula)
{
    // R[j] = 1 / (A cos(D j) + B), C[i] = 1 / (E sin(F i) + G) with the
    // constants scaled by the width (rows) and the height (columns);
    // cell (i, j) = 127 + 127 cos(j C[i]) sin(i R[j]), truncated.
    struct Case {
        int w, h;
    } cases[] = {{40, 30}, {16, 90}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.w);
        unsigned char* t = map_InitPlazma(k.w, k.h);
        // The constants grow with the size: for w = 40, A = 1.875 and B = 4.625.
        const double A = 15 * k.w * 0.003125, B = 37 * k.w * 0.003125, D = k.w * 4.222973e-05;
        const double E = 11 * k.h * 0.003125, F = k.h * 8.7719294e-05, G = 31 * k.h * 0.005;
        // The table has 2h rows of 2w cells; j is the row and i the column.
        for (int j = 0; j < 2 * k.h; j++)
            for (int i = 0; i < 2 * k.w; i++) {
                // R and C are rounded to float, as the table's values are.
                float R = (float)(1 / (A * cos(D * j) + B)), C = (float)(1 / (E * sin(F * i) + G));
                double want = 127 + 127 * cos(j * (double)C) * sin(i * (double)R);
                // Truncated: the cell lies within one below the value (with
                // a little room for rounding of a value on a whole number).
                ASSERT_NEAR(t[j * 2 * k.w + i], want - 0.5, 0.5 + 1e-3) << i << "," << j;
            }
        free(t);
    }
}
