// Image record: blit clipping and nearest-neighbour resizing.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "gfx.h"

// Fills the image with i*7 + i/w, reduced modulo 256, so neighbouring columns and rows differ and
// a misplaced copy shows up.
static Gfx* ramp(int w, int h)
{
    Gfx* g = gfx_Init(w, h);
    for (int i = 0; i < w * h; i++) g->pixels[i] = (unsigned char)(i * 7 + i / w);
    return g;
}

TEST(Gfx, InitClearsAndDoneFrees)
{
    Gfx* g = gfx_Init(33, 17);
    ASSERT_EQ(g->width, 33);
    ASSERT_EQ(g->height, 17);
    for (int i = 0; i < 33 * 17; i++) ASSERT_EQ(g->pixels[i], 0);
    EXPECT_EQ(gfx_Done(g), 1);
}

TEST(Gfx, InitKeepsToSixteenMegapixels)
{
    // 4096 x 4096 is 16,777,216 pixels, the limit itself, so this size is accepted.
    Gfx* g = gfx_Init(4096, 4096);   // 16777216 pixels: the largest image
    EXPECT_EQ(g->pixels[4096 * 4096 - 1], 0);
    gfx_Done(g);
    const struct {
        int w, h;
        const char* message;
    } cases[] = {
        {4097, 4096, "-> Error: gfx_Init\\(\\): image 4097x4096 too large: at most 16777216 pixels !"},
        {1, 16777217, "image 1x16777217 too large"},
        {65536, 65536, "image 65536x65536 too large"},   // the product passes an int
    };
    // Every case must end the process with code 1. A 32-bit product of 65536 x 65536 would wrap to
    // 0, and this size must still be refused.
    for (const auto& c : cases)
        EXPECT_EXIT(
            {
                dup2(2, 1);
                gfx_Init(c.w, c.h);
            },
            ::testing::ExitedWithCode(1), c.message);
}

// Only row 0 of the target is checked. It must hold cols source pixels from first_src_col on,
// starting at first_dst_col.
struct BlitCase {
    const char* name;
    int sx, sy, dx, dy, w, h;
    int result;
    int first_src_col, first_dst_col, cols;   // columns copied in row 0 of the block (cols 0: none)
};

TEST(Gfx, BlitClipping)
{
    // On 320x200 images, dx -20 with w 400 drops the first 20 source columns, and the copy is
    // clipped to 320 - 20 = 300. With sx -20 the copy lands 20 columns in instead.
    const BlitCase cases[] = {
        {"plain copy", 0, 0, 0, 0, 10, 5, 1, 0, 0, 10},
        {"start on far edge copies nothing", 320, 0, 0, 0, 10, 5, 1, 0, 0, 0},
        {"start past far edge is rejected", 321, 0, 0, 0, 10, 5, 0, 0, 0, 0},
        {"negative dst cuts the source", 0, 0, -20, 0, 400, 5, 1, 20, 0, 300},
        {"negative src shifts the target", -20, 0, 0, 0, 400, 5, 1, 0, 20, 300},
        {"negative dst beyond source rejects", 0, 0, -500, 0, 10, 5, 0, 0, 0, 0},
        // the same edges on the other three starts: on the edge passes, past it rejects
        {"source row start on bottom edge", 0, 200, 0, 0, 10, 5, 1, 0, 0, 0},
        {"source row start past bottom edge", 0, 201, 0, 0, 10, 5, 0, 0, 0, 0},
        {"target column start on far edge", 0, 0, 320, 0, 10, 5, 1, 0, 0, 0},
        {"target column start past far edge", 0, 0, 321, 0, 10, 5, 0, 0, 0, 0},
        {"target row start on bottom edge", 0, 0, 0, 200, 10, 5, 1, 0, 0, 0},
        {"target row start past bottom edge", 0, 0, 0, 201, 10, 5, 0, 0, 0, 0},
        {"negative dst row beyond source rejects", 0, 0, 0, -300, 10, 5, 0, 0, 0, 0},
        // the shift lands the block 2^31 columns away: beyond the image
        {"most negative src start", INT_MIN, 0, 0, 0, 10, 5, 0, 0, 0, 0},
        {"most negative dst start", 0, 0, INT_MIN, 0, 10, 5, 0, 0, 0, 0},
        {"largest size is clipped", 0, 0, 0, 0, INT_MAX, INT_MAX, 1, 0, 0, 320},
        {"largest start is rejected", INT_MAX, 0, 0, 0, 10, 5, 0, 0, 0, 0},
    };
    for (const BlitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Gfx* src = ramp(320, 200);
        Gfx* dst = gfx_Init(320, 200);
        // 0xEE marks every target pixel the blit must leave alone.
        memset(dst->pixels, 0xEE, 320 * 200);
        EXPECT_EQ(gfx_Blit(src, dst, c.sx, c.sy, c.dx, c.dy, c.w, c.h), c.result);
        for (int x = 0; x < 320; x++) {
            bool inside = x >= c.first_dst_col && x < c.first_dst_col + c.cols;
            int want = inside ? src->pixels[c.first_src_col + (x - c.first_dst_col)] : 0xEE;
            ASSERT_EQ(dst->pixels[x], want) << "column " << x;
        }
        gfx_Done(src);
        gfx_Done(dst);
    }
}

TEST(Gfx, BlitCopiesRowsWithBothPitches)
{
    Gfx* src = ramp(50, 40);
    Gfx* dst = gfx_Init(30, 20);
    // The 100x100 request is clipped to the target's 28x17 from (2,3). Rows step by 50 in the
    // source and by 30 in the target.
    EXPECT_EQ(gfx_Blit(src, dst, 5, 7, 2, 3, 100, 100), 1);
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 30; x++) {
            bool inside = x >= 2 && y >= 3;
            int want = inside ? src->pixels[(y - 3 + 7) * 50 + (x - 2 + 5)] : 0;
            ASSERT_EQ(dst->pixels[y * 30 + x], want) << x << "," << y;
        }
    gfx_Done(src);
    gfx_Done(dst);
}

TEST(Gfx, BlitWithinOneImageCopiesAsFromTheOriginal)
{
    Gfx* g = ramp(40, 10);
    std::vector<unsigned char> before(g->pixels, g->pixels + 40 * 10);
    // Source and target overlap, and the result must equal a copy taken from the snapshot saved in
    // before.
    EXPECT_EQ(gfx_Blit(g, g, 2, 1, 0, 0, 30, 6), 1);   // up one row, left two columns
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 40; x++) {
            bool inside = x < 30 && y < 6;
            int want = inside ? before[(y + 1) * 40 + x + 2] : before[y * 40 + x];
            ASSERT_EQ(g->pixels[y * 40 + x], want) << x << "," << y;
        }
    gfx_Done(g);
}

TEST(Gfx, ResizeDoublesAndHalves)
{
    Gfx* small = ramp(320, 200);
    Gfx* big = gfx_Init(640, 400);
    gfx_Resize(small, big);
    for (int y = 0; y < 400; y++)
        for (int x = 0; x < 640; x++)
            ASSERT_EQ(big->pixels[y * 640 + x], small->pixels[(y / 2) * 320 + x / 2]);
    Gfx* back = gfx_Init(320, 200);
    Gfx* src = ramp(640, 400);
    gfx_Resize(src, back);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) ASSERT_EQ(back->pixels[y * 320 + x], src->pixels[y * 2 * 640 + x * 2]);
    gfx_Done(small);
    gfx_Done(big);
    gfx_Done(back);
    gfx_Done(src);
}

// An image with no pixels: its one spare byte is cleared, and rescaling it
// gives black instead of reading past its buffer.
TEST(Gfx, EmptyImages)
{
    // Zero widths or heights still allocate the one byte read as pixels[0].
    for (auto [w, h] : {std::pair{0, 0}, std::pair{0, 5}, std::pair{7, 0}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Gfx* empty = gfx_Init(w, h);
        EXPECT_EQ(empty->pixels[0], 0);
        Gfx* dst = ramp(6, 4);
        // Resizing from an empty image fills all 24 target pixels with 0 and returns 1.
        EXPECT_EQ(gfx_Resize(empty, dst), 1);
        for (int i = 0; i < 24; i++) ASSERT_EQ(dst->pixels[i], 0) << i;
        gfx_Done(empty);
        gfx_Done(dst);
    }
}
