// Picture loading of version 0.9: plain files into display surfaces; palette
// and grey pictures keep their values, RGB is weighed, alpha pictures are
// not converted; the reader's 0.9 settings (larger slots, no side file).
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "dat.h"
#include "gfx.h"
#include "lib_png.h"
#include "lib_pngi.h"
#include "png_writer.h"

// Each test in a directory of its own, so a side file would be seen.
class GfxLoad09 : public testing::Test {
protected:
    // getcwd keeps the starting directory in back so TearDown can return to it. pic.png and any
    // side file land in the fresh directory.
    void SetUp() override
    {
        char tmpl[] = "/tmp/gfxload09.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_NE(getcwd(back, sizeof back), nullptr);
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override
    {
        // The test leaves the directory before removing it, so the process never stays in a
        // removed directory.
        ASSERT_EQ(chdir(back), 0);
        std::string rm = "rm -rf " + dir;
        ASSERT_EQ(system(rm.c_str()), 0);
    }
    // Every load writes the same pic.png, so a test can load the last picture again under other
    // settings.
    Gfx* load(const PngSpec& spec)
    {
        Bytes png = png_Encode(spec);
        std::ofstream("pic.png", std::ios::binary).write((const char*)png.data(), (std::streamsize)png.size());
        return gfx_Load("pic.png");
    }
    std::string dir;
    char back[4096];
};

static std::vector<int> pixels_Of(const Gfx* img)
{
    // The pixels are copied as ints so they compare directly with the expected vectors. The copy
    // covers width * height bytes, one per pixel.
    return std::vector<int>(img->pixels, img->pixels + img->width * img->height);
}

// Each picture is one row whose width is the number of expected pixels. The weights 307, 600 and
// 117 add up to 1024, so white stays 255. Green gives 600 * 255 = 153000 >> 10 = 149. Colour types
// 4 and 6 come back as zeros.
TEST_F(GfxLoad09, ConvertsByChannelCount)
{
    struct Case {
        const char* what;
        int colour_type, depth;
        std::vector<uint16_t> samples;
        Bytes palette;
        std::vector<int> want;
    } cases[] = {
        {"RGB white and red: (307 + 600 + 117) 255 >> 10, 307 255 >> 10", 2, 8, {255, 255, 255, 255, 0, 0}, {}, {255, 76}},
        {"RGB green and blue", 2, 8, {0, 255, 0, 0, 0, 255}, {}, {149, 29}},
        // Two pixels per weight, where one step of that weight moves the
        // result: 307 * 254 = 77978 >> 10 = 76 (306: 75), 307 * 253 = 77671
        // >> 10 = 75 (308: 76); 600 * 253 = 151800 >> 10 = 148 (599: 147),
        // 600 * 254 = 152400 >> 10 = 148 (601: 149); 117 * 255 = 29835 >> 10
        // = 29 (116: 28), 117 * 253 = 29601 >> 10 = 28 (118: 29).
        {"RGB weights to the last unit", 2, 8, {254, 0, 0, 253, 0, 0, 0, 253, 0, 0, 254, 0, 0, 0, 255, 0, 0, 253},
         {}, {76, 75, 148, 148, 29, 28}},
        {"16-bit RGB weighs the high bytes", 2, 16, {0xFFFF, 0xFFFF, 0xFFFF, 0xFF00, 0, 0}, {}, {255, 76}},
        {"palette pictures keep their indices", 3, 8, {0, 7, 200}, Bytes(3 * 201, 9), {0, 7, 200}},
        {"4-bit palette indices are not scaled", 3, 4, {1, 15}, Bytes(3 * 16, 9), {1, 15}},
        {"grey levels are copied", 0, 8, {0, 128, 255}, {}, {0, 128, 255}},
        {"16-bit grey gives the high byte", 0, 16, {0x1234, 0xFF01}, {}, {0x12, 0xFF}},
        {"grey with alpha is not converted", 4, 8, {200, 255, 100, 255}, {}, {0, 0}},
        {"RGBA is not converted", 6, 8, {255, 255, 255, 255, 9, 9, 9, 9}, {}, {0, 0}},
    };
    for (Case& c : cases) {
        PngSpec spec;
        spec.colour_type = c.colour_type;
        spec.depth = c.depth;
        spec.width = (uint32_t)c.want.size();
        spec.samples = c.samples;
        spec.palette = c.palette;
        Gfx* img = load(spec);
        ASSERT_NE(img, nullptr) << c.what;
        EXPECT_EQ(img->width, (int)spec.width) << c.what;
        EXPECT_EQ(img->height, 1) << c.what;
        EXPECT_EQ(pixels_Of(img), c.want) << c.what;
        gfx_Done(img);
    }
}

TEST_F(GfxLoad09, WhatCannotBeHadGivesNull)
{
    // A file that is absent and one that is not a picture both give null. dat_OpenFile opens the
    // bad file anyway, so its null comes from decoding, not from opening.
    EXPECT_EQ(gfx_Load("absent.png"), nullptr);
    std::ofstream("bad.png") << "not a picture";
    EXPECT_EQ(gfx_Load("bad.png"), nullptr);
    EXPECT_EQ(dat_OpenFile("absent.png"), nullptr);
    FILE* f = dat_OpenFile("bad.png");
    ASSERT_NE(f, nullptr);
    fclose(f);
}

TEST_F(GfxLoad09, ExtraChunksLeaveNoSideFile)
{
    PngSpec spec;
    spec.width = 2;
    spec.samples = {10, 20};
    // A 5000-byte private chunk and sBIT come before the pixels, and tEXt comes after. The pixels
    // must still read 10 and 20.
    spec.before = {{"prVt", Bytes(5000, 1)}, {"sBIT", {8}}};
    spec.after = {{"tEXt", {'M', 'i', 'n', 'e', 0, 'x'}}};
    Gfx* img = load(spec);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(pixels_Of(img), (std::vector<int>{10, 20}));
    gfx_Done(img);
    EXPECT_NE(access("pngextra.tmp", F_OK), 0) << "no side file";
}

// Pass 6 of a 1024 by 1024 interlaced grey picture holds 512 rows of 1024
// bytes: more than the 409600-byte slots of version 0.7 hold.
TEST_F(GfxLoad09, InterlacedPassesBeyondVersion07Slots)
{
    PngSpec spec;
    spec.width = spec.height = 1024;
    spec.interlace = 1;
    for (uint32_t y = 0; y < 1024; y++)
        for (uint32_t x = 0; x < 1024; x++) spec.samples.push_back((uint16_t)((x + 3 * y) & 0xFF));
    Gfx* img = load(spec);
    ASSERT_NE(img, nullptr);
    // Both pixels lie on odd rows, which Adam7 fills in its seventh pass, so the whole file had to
    // be read. (1023 + 3069) & 0xFF is 252, and (2 + 1539) & 0xFF is 5.
    EXPECT_EQ(img->pixels[1023 * 1024 + 1023], (1023 + 3 * 1023) & 0xFF);
    EXPECT_EQ(img->pixels[513 * 1024 + 2], (2 + 3 * 513) & 0xFF);
    gfx_Done(img);

    // A pass of 512 rows of 1024 bytes holds 524288 bytes, more than 409600, so the same file must
    // now fail. The settings are put back afterwards, which still happens when the check fails
    // because EXPECT does not return, so later tests keep the 0.9 slots.
    const PngProgram kept = png_Program;
    png_Program.slot_size = 409600;
    EXPECT_EQ(gfx_Load("pic.png"), nullptr) << "version 0.7's slots";
    png_Program = kept;
}
