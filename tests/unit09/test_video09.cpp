// Display glue of version 0.9 on SDL's dummy video driver: the palette
// arithmetic (6-bit components plus the shade, limited to 0..63, times 4),
// palettes reaching the console only when asked for, and one console open.
#include <gtest/gtest.h>

#include "gfx.h"
#include "video.h"

// One palette case: an entry's 6-bit components and a shade, with the colour expected after the
// shade is added, each result is limited to 0..63 and multiplied by 4.
struct ShadeCase {
    const char* what;
    int r, g, b, shade;
    unsigned want;   // 0x00RRGGBB
};

class Video09 : public testing::Test {
protected:
    static void SetUpTestSuite() { video_Init(64, 48); }
    static void TearDownTestSuite() { video_Done(); }
};

// Only entry i is set; every other entry, including entry 0, stays all zero, which the black check
// in PaletteArithmetic relies on.
static GfxPal one_Entry(int i, int r, int g, int b)
{
    GfxPal pal = {};
    pal.rgb[i][0] = (unsigned char)r;
    pal.rgb[i][1] = (unsigned char)g;
    pal.rgb[i][2] = (unsigned char)b;
    return pal;
}

TEST_F(Video09, PaletteArithmetic)
{
    // Worked case "shade -40": 63-40=23 gives 92 red; 32-40 and 0-40 fall below 0 and give 0.
    const ShadeCase cases[] = {
        {"full brightness", 63, 32, 0, 0, 252u << 16 | 128u << 8 | 0},
        {"shade -40", 63, 32, 0, -40, 92u << 16},
        {"shade +5", 63, 32, 0, 5, 252u << 16 | 148u << 8 | 20},
        {"shade -64 is black", 63, 63, 63, -64, 0},
        {"shade -63 is black", 63, 63, 63, -63, 0},
        {"a component above 63 shows as 63", 200, 64, 63, 0, 252u << 16 | 252u << 8 | 252},
        {"a component above 63 is limited after the shade", 200, 0, 0, -150, 200u << 16},
        {"white from a positive shade", 0, 10, 40, 63, 252u << 16 | 252u << 8 | 252},
    };
    Gfx* img = gfx_Init(64, 48);
    for (const ShadeCase& c : cases) {
        GfxPal pal = one_Entry(77, c.r, c.g, c.b);
        // The third argument 1 asks for the palette to be sent along with the frame.
        video_Blit(img, &pal, 1, c.shade);
        EXPECT_EQ(VIDEO_pal[77], c.want) << c.what;
        // An all-zero entry only brightens under a positive shade: shade 5 gives 20 in each
        // channel, and shade 63 is limited to 252.
        unsigned black = c.shade > 0 ? (unsigned)(c.shade * 4 > 252 ? 252 : c.shade * 4) * 0x010101 : 0;
        EXPECT_EQ(VIDEO_pal[0], black) << c.what << ": an all-0 entry";
        EXPECT_EQ(console.palette_Words()[77], c.want) << c.what << ": the console has it";
    }
    gfx_Done(img);
}

TEST_F(Video09, WithoutSetpalTheLastPaletteStays)
{
    Gfx* img = gfx_Init(64, 48);
    GfxPal first = one_Entry(5, 63, 0, 0), second = one_Entry(5, 0, 63, 0);
    video_Blit(img, &first, 1, 0);
    // With 0 the second palette and its shade are not applied, so entry 5 keeps the first
    // palette's 63*4=252 red.
    video_Blit(img, &second, 0, -20);
    EXPECT_EQ(VIDEO_pal[5], 252u << 16);
    EXPECT_EQ(console.palette_Words()[5], 252u << 16);
    gfx_Done(img);
}

TEST_F(Video09, OpensOnceAndKeys)
{
    EXPECT_EQ(video_Set, 1);
    // A second init returns 1 but leaves video_Set at 1.
    EXPECT_EQ(video_Init(640, 480), 1);
    EXPECT_EQ(video_Set, 1);
    EXPECT_TRUE(console.opened());
    EXPECT_EQ(video_Kbhit(), 0) << "no key waiting";
}

TEST(Gfx09, NewImagesLiveInClearedSurfaces)
{
    Gfx* img = gfx_Init(7, 3);
    ASSERT_NE(img->surface, nullptr);
    EXPECT_EQ(img->pixels, img->surface->pixels);
    // A 7 by 3 image has 21 pixels, and all of them start at 0.
    EXPECT_EQ(std::vector<unsigned char>(img->pixels, img->pixels + 21), std::vector<unsigned char>(21, 0));
    gfx_Done(img);
}
