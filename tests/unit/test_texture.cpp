// Triangle fillers and the additive line: which rows and columns a triangle
// covers, clipping that keeps the interpolation, pixel formulas and
// saturation, the packed texture word, bump displacement and Wu lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "texture.h"

namespace {

struct Image {
    int w, h;
    std::vector<unsigned char> px;
    Image(int w, int h, unsigned char fill = 0) : w(w), h(h), px((size_t)w * h, fill) {}
    unsigned char& at(int x, int y) { return px[(size_t)y * w + x]; }
    // '#' where the pixel differs from `bg`, '.' elsewhere, one row per line.
    std::string mask(unsigned char bg = 0) const
    {
        std::string s;
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) s += px[(size_t)y * w + x] != bg ? '#' : '.';
            s += '\n';
        }
        return s;
    }
};

// A texture whose texels tell their address apart along a row and a column.
std::vector<unsigned char> pattern()
{
    std::vector<unsigned char> t(65536);
    for (int i = 0; i < 65536; i++) t[i] = (unsigned char)((i & 255) * 3 + (i >> 8) * 7);
    return t;
}

std::vector<unsigned char> filled(unsigned char v)
{
    return std::vector<unsigned char>(65536, v);
}

void target(Image& img, int shading = 0, unsigned char* tex = nullptr, unsigned char* phong = nullptr,
            int* bump = nullptr)
{
    tex_Init(img.w, img.h, shading, img.px.data(), tex, phong, bump);
}

}  // namespace

TEST(TexWalker, CoversRowsTopToBottomButNotTheBottomOrOnePixelRows)
{
    // Flat top at y = 2 from x 2 to 6, apex at (2, 6): the right side walks
    // 5.5, 4.5, 3.5, 2.5; the last row is one pixel wide and left alone.
    Image img(8, 8);
    target(img);
    float a[] = {2, 2}, b[] = {6, 2}, c[] = {2, 6};
    tex_Flat(a, b, c, 9);
    EXPECT_EQ(img.mask(),
              "........\n"
              "........\n"
              "..####..\n"
              "..###...\n"
              "..##....\n"
              "........\n"
              "........\n"
              "........\n");
}

TEST(TexWalker, DegenerateTrianglesDrawNothing)
{
    struct Case {
        const char* name;
        float a[2], b[2], c[2];
    } cases[] = {
        {"three equal y", {1, 3}, {7, 3}, {4, 3}},
        {"one-pixel triangle", {3, 0}, {4, 0}, {3, 1}},
        {"sliver one row high", {0, 3}, {8, 3}, {0, 4}},
        {"a point", {4, 4}, {4, 4}, {4, 4}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image img(8, 8);
        target(img);
        tex_Flat(c.a, c.b, c.c, 200);
        tex_Glenz(c.a, c.b, c.c, 200);
        tex_Gouraud(c.a, c.b, c.c, 10, 20, 30, 200);
        EXPECT_EQ(img.mask(), Image(8, 8).mask());
    }
}

TEST(TexWalker, SharedHorizontalEdgeIsDrawnOnce)
{
    Image img(8, 8);
    target(img);
    float a[] = {0, 0}, b[] = {8, 4}, c[] = {0, 4}, d[] = {8, 8};
    tex_Glenz(a, b, c, 200);   // upper triangle ends at row 3
    tex_Glenz(c, b, d, 200);   // lower one starts at row 4
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) ASSERT_TRUE(img.at(x, y) == 0 || img.at(x, y) == 100) << x << "," << y;
}

TEST(TexWalker, NothingHappensWithoutATarget)
{
    Image img(8, 8, 7);
    float a[] = {0, 0}, b[] = {8, 0}, c[] = {0, 8};
    tex_Init(0, 8, 0, img.px.data(), nullptr, nullptr, nullptr);
    tex_Flat(a, b, c, 1);
    tex_Line(a, c, 100);
    tex_Init(8, 8, 0, nullptr, nullptr, nullptr, nullptr);
    tex_Flat(a, b, c, 1);
    tex_Line(a, c, 100);
    EXPECT_EQ(img.mask(7), Image(8, 8).mask());
}

// Draws one triangle (clipped on every side) into a 20 x 20 image and the
// same triangle moved by (10, 10) into a 60 x 60 image, where it fits: the
// small image must equal the big one's window, so clipping neither shifts
// the walk nor the interpolation.
TEST(TexWalker, ClippingKeepsTheInterpolation)
{
    auto tex = pattern();
    auto phong = filled(3);
    std::vector<int> bump(65536);
    for (int i = 0; i < 65536; i++) bump[i] = (i % 5) - 2 + ((i % 3) - 1) * 256;
    static float ta[] = {0, 0}, tb[] = {250, 40}, tc[] = {30, 250};
    static float pa[] = {256, 0}, pb[] = {10, 200}, pc[] = {100, 100};
    struct Case {
        const char* name;
        int shading;
        bool bumped;
        void (*draw)(float*, float*, float*);
    } cases[] = {
        {"flat", 0, false, [](float* a, float* b, float* c) { tex_Flat(a, b, c, 77); }},
        {"glenz", 0, false, [](float* a, float* b, float* c) { tex_Glenz(a, b, c, 77); }},
        {"gouraud", 0, false, [](float* a, float* b, float* c) { tex_Gouraud(a, b, c, 0, 255, 90, 0); }},
        {"texture", 7, false, [](float* a, float* b, float* c) { tex_Texture(a, b, c, ta, tb, tc, 0); }},
        {"gouraud texture", 9, false,
         [](float* a, float* b, float* c) { tex_GouraudTexture(a, b, c, ta, tb, tc, 0, 60, 30); }},
        {"phong texture with bump", 8, true,
         [](float* a, float* b, float* c) { tex_PhongTexture(a, b, c, ta, tb, tc, pa, pb, pc, 0); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image small(20, 20, 50), big(60, 60, 50);
        float a[] = {-7, -9}, b[] = {31, 4}, c3[] = {3, 37};
        target(small, c.shading, tex.data(), phong.data(), c.bumped ? bump.data() : nullptr);
        c.draw(a, b, c3);
        float A[] = {3, 1}, B[] = {41, 14}, C[] = {13, 47};
        target(big, c.shading, tex.data(), phong.data(), c.bumped ? bump.data() : nullptr);
        c.draw(A, B, C);
        int changed = 0;
        for (int y = 0; y < 20; y++)
            for (int x = 0; x < 20; x++) {
                ASSERT_EQ(small.at(x, y), big.at(x + 10, y + 10)) << "pixel " << x << "," << y;
                changed += small.at(x, y) != 50;
            }
        EXPECT_GT(changed, 100);
    }
}

TEST(TexFillers, PixelFormulas)
{
    struct Case {
        const char* name;
        unsigned char under;
        int want;
        void (*draw)(float*, float*, float*);
    } cases[] = {
        {"flat takes the colour's low byte", 9, 3, [](float* a, float* b, float* c) { tex_Flat(a, b, c, 0x010203); }},
        {"glenz 255 over 0", 0, 127, [](float* a, float* b, float* c) { tex_Glenz(a, b, c, 255); }},
        {"glenz 255 over 255", 255, 255, [](float* a, float* b, float* c) { tex_Glenz(a, b, c, 255); }},
        {"glenz low byte", 100, 51, [](float* a, float* b, float* c) { tex_Glenz(a, b, c, 0x1202); }},
        {"gouraud saturates", 0, 255, [](float* a, float* b, float* c) { tex_Gouraud(a, b, c, 100, 100, 100, 200); }},
        {"gouraud intensity low byte", 0, 15,
         [](float* a, float* b, float* c) { tex_Gouraud(a, b, c, 0x105, 0x105, 0x105, 0x10A); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image img(16, 16, c.under);
        target(img);
        float a[] = {0, 0}, b[] = {16, 0}, cc[] = {0, 16};
        c.draw(a, b, cc);
        EXPECT_EQ(img.at(3, 3), c.want);
        EXPECT_EQ(img.at(15, 15), c.under);
    }
}

TEST(TexFillers, GouraudInterpolatesAcrossASpan)
{
    // Intensity 0 on the left edge, 200 at the right vertex: the span value
    // starts at the left integer part and steps by (right - left) / (r - l).
    // Row 0 runs from x 0 to 5 and intensity 0 to 100, row 1 from x 0 to 10
    // and intensity 0 to 200 (the first row is one step below the apex).
    Image img(16, 4);
    target(img);
    float a[] = {0, 0}, b[] = {10, 2}, c[] = {0, 4};
    tex_Gouraud(a, b, c, 0, 200, 0, 0);
    for (int x = 0; x <= 5; x++) EXPECT_EQ(img.at(x, 0), 20 * x) << x;
    EXPECT_EQ(img.at(6, 0), 0);
    for (int x = 0; x <= 10; x++) EXPECT_EQ(img.at(x, 1), 20 * x) << x;
    EXPECT_EQ(img.at(11, 1), 0);
}

// Every pixel of a triangle whose three texture coordinates are equal reads
// one texel: the packed word does not move.
static int texel_At(float u, float v, int shading, int colour)
{
    auto tex = pattern();
    Image img(8, 8);
    target(img, shading, tex.data());
    float a[] = {0, 0}, b[] = {8, 0}, c[] = {0, 8}, t[] = {u, v};
    tex_Texture(a, b, c, t, t, t, colour);
    return img.at(2, 2);
}

TEST(TexTextured, PackedWordAddressesAndWraps)
{
    auto tex = pattern();
    EXPECT_EQ(texel_At(200, 10, 7, 0), tex[10 * 256 + 200]);
    EXPECT_EQ(texel_At(200, 0, 7, 0), tex[200]);
    EXPECT_EQ(texel_At(256, 10, 7, 0), tex[10 * 256]);
    EXPECT_EQ(texel_At(40, 256, 7, 0), tex[40]);
    EXPECT_EQ(texel_At(256, 256, 7, 0), tex[0]);
}

TEST(TexTextured, SpanWalksTheTexture)
{
    // Row 1 of this triangle spans columns 0 to 10 with u from 0 to 200:
    // du = 200 * 256 / 10 = 5120, so column x reads u = 20 x, v = 7.
    auto tex = pattern();
    Image img(16, 4);
    target(img, 7, tex.data());
    float a[] = {0, 0}, b[] = {10, 2}, c[] = {0, 4};
    float ta[] = {0, 7}, tb[] = {200, 7}, tc[] = {0, 7};
    tex_Texture(a, b, c, ta, tb, tc, 0);
    for (int x = 0; x <= 10; x++) EXPECT_EQ(img.at(x, 1), tex[7 * 256 + 20 * x]) << x;
}

TEST(TexTextured, ModeTwoAddsTheColourOthersDoNot)
{
    auto tex = filled(200);
    struct Case {
        int shading, colour, want;
    } cases[] = {{2, 100, 255}, {2, 0x1010A, 210}, {7, 100, 200}, {6, 100, 200}};
    for (auto& c : cases) {
        Image img(8, 8);
        target(img, c.shading, tex.data());
        float a[] = {0, 0}, b[] = {8, 0}, cc[] = {0, 8}, t[] = {5, 5};
        tex_Texture(a, b, cc, t, t, t, c.colour);
        EXPECT_EQ(img.at(2, 2), c.want) << "mode " << c.shading << " colour " << c.colour;
    }
}

TEST(TexTextured, GouraudTextureSaturates)
{
    auto tex = filled(250);
    Image img(8, 8);
    target(img, 9, tex.data());
    float a[] = {0, 0}, b[] = {8, 0}, c[] = {0, 8}, t[] = {5, 5};
    tex_GouraudTexture(a, b, c, t, t, t, 10, 10, 0x10A);
    EXPECT_EQ(img.at(2, 2), 255);
}

// Phong texture with constant coordinates: texture at (tu, tv), phong map at
// (pu, pv); the bump table holds `offset` at every texel.
static int phong_At(int shading, int colour, bool with_bump, int offset, float pu, float pv)
{
    auto tex = filled(5);
    std::vector<unsigned char> phong(65536);
    for (int i = 0; i < 65536; i++) phong[i] = (unsigned char)(i % 251);
    std::vector<int> bump(65536, offset);
    Image img(8, 8, 33);
    target(img, shading, tex.data(), phong.data(), with_bump ? bump.data() : nullptr);
    float a[] = {0, 0}, b[] = {8, 0}, c[] = {0, 8}, t[] = {9, 9}, p[] = {pu, pv};
    tex_PhongTexture(a, b, c, t, t, t, p, p, p, colour);
    return img.at(2, 2);
}

TEST(TexTextured, PhongTextureModesAndBumpClamp)
{
    struct Case {
        const char* name;
        int shading, colour;
        bool bump;
        int offset;
        float pu, pv;
        int want;
    } cases[] = {
        {"no bump: phong plus texel, mode ignored", 5, 99, false, 0, 10, 1, (256 + 10) % 251 + 5},
        {"no bump saturates", 2, 0, false, 0, 250, 0, 255},
        {"mode 8: displaced phong plus texel", 8, 0, true, 3, 10, 1, (256 + 7) % 251 + 5},
        {"mode 7: texel at the displaced index", 7, 0, true, 3, 10, 1, 5},
        {"mode 2: colour plus displaced texel", 2, 0x0102FA, true, 3, 10, 1, 255},
        {"mode 2 unsaturated", 2, 20, true, 3, 10, 1, 25},
        {"clamp below 0 reads index 0", 8, 0, true, 100, 10, 0, 0 + 5},
        {"clamp past 65280 reads index 65280", 8, 0, true, -10, 250, 255, 65280 % 251 + 5},
        {"other modes with a bump draw nothing", 5, 0, true, 0, 10, 1, 33},
    };
    for (auto& c : cases) EXPECT_EQ(phong_At(c.shading, c.colour, c.bump, c.offset, c.pu, c.pv), c.want) << c.name;
}

TEST(TexTextured, SpanEndingAtColumnZeroFromTheLeft)
{
    // Rows 0 to 2 of this triangle end at column 0 and start left of the
    // image: only the fillers without the r >= 1 condition draw column 0.
    auto tex = filled(40);
    auto phong = filled(2);
    float a[] = {-6, 0}, b[] = {0, 0}, c[] = {0, 4}, t[] = {1, 1};
    struct Case {
        const char* name;
        int want;
    } cases[] = {{"texture", 0}, {"gouraud texture", 40}, {"phong texture", 42}};
    for (int i = 0; i < 3; i++) {
        Image img(4, 4);
        target(img, 7, tex.data(), phong.data());
        if (i == 0) tex_Texture(a, b, c, t, t, t, 0);
        if (i == 1) tex_GouraudTexture(a, b, c, t, t, t, 0, 0, 0);
        if (i == 2) tex_PhongTexture(a, b, c, t, t, t, t, t, t, 0);
        for (int y = 0; y < 3; y++) EXPECT_EQ(img.at(0, y), cases[i].want) << cases[i].name << " row " << y;
        EXPECT_EQ(img.at(0, 3), 0) << cases[i].name;
        EXPECT_EQ(img.at(1, 0), 0) << cases[i].name;
    }
}

TEST(TexLine, WuWeights)
{
    struct Case {
        const char* name;
        float p0[2], p1[2];
        int intensity;
        unsigned char bg;
        std::vector<std::array<int, 3>> pixels;   // x, y, value; the rest keep bg
    } cases[] = {
        {"horizontal at integer y: all on row y",
         {2, 5},
         {10, 5},
         200,
         0,
         {{2, 5, 100}, {3, 5, 200}, {4, 5, 200}, {5, 5, 200}, {6, 5, 200}, {7, 5, 200}, {8, 5, 200}, {9, 5, 200}, {10, 5, 100}}},
        {"steep line swaps the axes",
         {5, 10},
         {5, 2},
         200,
         0,
         {{5, 2, 100}, {5, 3, 200}, {5, 4, 200}, {5, 5, 200}, {5, 6, 200}, {5, 7, 200}, {5, 8, 200}, {5, 9, 200}, {5, 10, 100}}},
        {"half slope splits between rows",
         {0, 0},
         {4, 2},
         100,
         0,
         {{0, 0, 50}, {1, 0, 50}, {1, 1, 50}, {2, 1, 100}, {3, 1, 50}, {3, 2, 50}, {4, 2, 50}}},
        {"negative amounts darken and clamp at 0",
         {0, -0.25f},
         {4, -0.25f},
         100,
         10,
         {{0, 0, 72}, {1, 0, 135}, {2, 0, 135}, {3, 0, 135}, {4, 0, 72}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}}},
        {"zero extent along the major axis", {3, 3}, {3, 3.5f}, 200, 0, {}},
        {"a point", {3, 3}, {3, 3}, 200, 0, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image img(12, 12, c.bg), want(12, 12, c.bg);
        for (auto& p : c.pixels) want.at(p[0], p[1]) = (unsigned char)p[2];
        target(img);
        tex_Line(c.p0, c.p1, c.intensity);
        for (int y = 0; y < 12; y++)
            for (int x = 0; x < 12; x++) EXPECT_EQ(img.at(x, y), want.at(x, y)) << "pixel " << x << "," << y;
    }
}

TEST(TexLine, AddsUpToSaturation)
{
    Image once(16, 16), twice(16, 16);
    float a[] = {1.3f, 2.7f}, b[] = {14.2f, 9.9f};
    target(once);
    tex_Line(a, b, 150);
    target(twice);
    tex_Line(a, b, 150);
    tex_Line(a, b, 150);
    int saturated = 0;
    for (size_t i = 0; i < once.px.size(); i++) {
        ASSERT_EQ(twice.px[i], std::min(255, 2 * once.px[i])) << i;
        saturated += twice.px[i] == 255;
    }
    EXPECT_GT(saturated, 0);
}

TEST(TexLine, ClipsPixelByPixel)
{
    // A line leaving the image on the right and at the bottom draws in the
    // small image exactly the pixels it draws there in a big one, none
    // wrapped onto another row.
    float a[] = {2.4f, 1.2f}, b[] = {30.6f, 13.1f}, c[] = {5.5f, 3.0f}, d[] = {11.0f, 29.0f};
    Image small(10, 8), big(40, 40);
    target(small);
    tex_Line(a, b, 180);
    tex_Line(c, d, 180);
    target(big);
    tex_Line(a, b, 180);
    tex_Line(c, d, 180);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 10; x++) ASSERT_EQ(small.at(x, y), big.at(x, y)) << x << "," << y;
}

TEST(TexFarAway, HugeCoordinatesCostNoLongLoops)
{
    // Rows above the image are stepped in one go; the triangle still draws
    // its rows inside the image and stops at its bottom vertex.
    Image img(16, 16);
    target(img);
    float a[] = {5, -1e9f}, b[] = {20, 0}, c[] = {0, 10};
    tex_Flat(a, b, c, 60);
    for (int y = 0; y < 16; y++) {
        int row = 0;
        for (int x = 0; x < 16; x++) row += img.at(x, y) == 60;
        EXPECT_EQ(row > 0, y < 10) << "row " << y;
    }
    // A line starting billions of pixels left of the image keeps only its
    // endpoints: here the one inside, at half weight.
    Image line(16, 16);
    target(line);
    float p0[] = {-3e9f, 5}, p1[] = {10, 5};
    tex_Line(p0, p1, 200);
    Image want(16, 16);
    want.at(10, 5) = 100;
    EXPECT_EQ(line.px, want.px);
}

TEST(TexWalker, SidesStartHalfAPixelIn)
{
    // Apex (0, 0), right vertex (5, 3), bottom (0, 6): the right side steps
    // 5/3 per row from 0.5, reaching 2.17, 3.83, 5.5, then back 3.83, 2.17,
    // 0.5, whose integer parts end the spans (the last one, one pixel wide,
    // is left out). Starting at 0 instead would end them at 1, 3, 4, ...
    Image img(8, 7);
    target(img);
    float a[] = {0, 0}, b[] = {5, 3}, c[] = {0, 6};
    tex_Flat(a, b, c, 9);
    EXPECT_EQ(img.mask(),
              "###.....\n"
              "####....\n"
              "######..\n"
              "####....\n"
              "###.....\n"
              "........\n"
              "........\n");
}

TEST(TexFillers, GouraudSpansStepFromWholeNumberParts)
{
    // Flat top from (0, 0) to (8, 0), bottom (0, 4); intensity 0 down the
    // left edge and 100 at the right vertex. Row 0 ends at x 6.5 with
    // intensity 75.5, row 1 at 4.5 with 50.5, row 2 at 2.5 with 25.5: the
    // spans run from 0 to the whole numbers 75, 50, 25, so each steps by
    // 12.5 and a pixel shows the integer part of 12.5 x (never 12.5 x + 0.5).
    struct Case {
        const char* name;
        int ib, colour, add;
    } cases[] = {
        {"intensity 100", 100, 0, 0},
        {"vertex intensity cut to its low byte", 100 + 256, 0, 0},
        {"colour's low byte added", 100, 0x0703, 3},
    };
    const int row0[] = {0, 12, 25, 37, 50, 62, 75};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Image img(10, 5);
        target(img);
        float a[] = {0, 0}, b[] = {8, 0}, c[] = {0, 4};
        tex_Gouraud(a, b, c, 0, k.ib, 0, k.colour);
        for (int x = 0; x <= 6; x++) EXPECT_EQ(img.at(x, 0), row0[x] + k.add) << x;
        for (int x = 0; x <= 4; x++) EXPECT_EQ(img.at(x, 1), row0[x] + k.add) << x;
        for (int x = 0; x <= 2; x++) EXPECT_EQ(img.at(x, 2), row0[x] + k.add) << x;
        EXPECT_EQ(img.at(7, 0), 0);
        EXPECT_EQ(img.at(0, 3), 0) << "one-pixel row";
    }
}
