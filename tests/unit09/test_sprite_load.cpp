// Sprite animations from files: what aniwrite writes loads through
// ani_Load with its pictures (opened relative to the current directory) and
// draws as placed; spr_Load takes one-channel pictures only, with the bytes
// that gfx_Load gives the same file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "gfx.h"
#include "png_writer.h"
#include "sprite.h"
#include "subprocess.h"

TEST(AniLoad, AniwriteFilesLoadWithTheirPictures)
{
    char dir[] = "/tmp/morvek-ani-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string d = dir;
    FILE* f = fopen((d + "/show.txt").c_str(), "w");
    fputs("keys 2\nsprite pad box 4 2 33\ntrack pad\nkey 10 20 0 0\nkey 30 20 0 1\n", f);
    fclose(f);
    RunResult r = run_In_Dir({MORVEK_ANIWRITE, d + "/show.txt", d + "/show.ani"}, {});
    ASSERT_EQ(r.code, 0) << r.err;
    // An RGB picture is refused by spr_Load.
    PngSpec rgb;
    rgb.colour_type = 2;
    rgb.samples = {1, 2, 3};
    Bytes png = png_Encode(rgb);
    std::ofstream(d + "/rgb.png", std::ios::binary).write((const char*)png.data(), (std::streamsize)png.size());

    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir), 0);   // pictures are opened relative to the current directory
    Animation* a = ani_Load("show.ani");
    Sprite* pad = spr_Load("pad.png");
    Sprite* bad = spr_Load("rgb.png");
    Sprite* none = spr_Load("none.png");
    Animation* missing = ani_Load("none.ani");
    EXPECT_EQ(chdir(old), 0);
    system(("rm -rf " + d).c_str());

    ASSERT_NE(a, nullptr);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(bad, nullptr);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(pad->w, 4);
    EXPECT_EQ(pad->h, 2);
    for (int i = 0; i < 8; i++) EXPECT_EQ(pad->pixels[i], 33);
    // 4 x 2 becomes a 6 x 6 square with the picture at (1, 2); at angle 0
    // a 6-wide square is drawn without its outer ring (K = -1).
    std::vector<unsigned char> pixels(50 * 50);
    Gfx img{};
    img.w = img.h = 50;
    img.pixels = pixels.data();
    ani_Draw(a, 0, 0, 0, &img);
    for (int Y = 0; Y < 50; Y++)
        for (int X = 0; X < 50; X++) {
            bool in = X >= 11 && X <= 14 && Y >= 22 && Y <= 23;
            ASSERT_EQ(pixels[Y * 50 + X], in ? 33 : 0) << X << "," << Y;
        }
    spr_Done(pad);
    ani_Done(a);
}

// Palette pictures keep their indices at every depth, 16-bit samples give
// their high byte and grey levels below 8 bits are scaled to 0..255 (v 255 /
// (2^depth - 1)): the bytes of a texture loaded from the same file.
TEST(SprLoad, BytesAsTexturesHaveThem)
{
    const struct {
        const char* what;
        int colour_type, depth;
        std::vector<uint16_t> samples;
        std::vector<int> want;
    } cases[] = {
        {"1-bit palette indices", 3, 1, {0, 1, 1}, {0, 1, 1}},
        {"2-bit palette indices", 3, 2, {3, 1, 2}, {3, 1, 2}},
        {"4-bit palette indices", 3, 4, {1, 15, 7}, {1, 15, 7}},
        {"8-bit palette indices", 3, 8, {0, 7, 200}, {0, 7, 200}},
        {"16-bit grey: the high byte", 0, 16, {0x1234, 0xFF01, 0x0080}, {0x12, 0xFF, 0x00}},
        {"8-bit grey as it is", 0, 8, {0, 128, 255}, {0, 128, 255}},
        {"4-bit grey scaled", 0, 4, {1, 15, 0}, {17, 255, 0}},
    };
    char dir[] = "/tmp/morvek-spr-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/pic.png";
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        PngSpec spec;
        spec.colour_type = c.colour_type;
        spec.depth = c.depth;
        spec.width = (uint32_t)c.want.size();
        spec.samples = c.samples;
        if (c.colour_type == 3) spec.palette = Bytes(3 << c.depth, 40);
        Bytes png = png_Encode(spec);
        std::ofstream(path, std::ios::binary).write((const char*)png.data(), (std::streamsize)png.size());
        Sprite* s = spr_Load(path.c_str());
        Gfx* g = gfx_Load(path.c_str());
        ASSERT_NE(s, nullptr);
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(s->w * s->h, (int)c.want.size());
        EXPECT_EQ(std::vector<int>(s->pixels, s->pixels + s->w), c.want);
        EXPECT_EQ(std::vector<int>(g->pixels, g->pixels + g->w), c.want);
        spr_Done(s);
        gfx_Done(g);
    }
    system(("rm -rf " + std::string(dir)).c_str());
}
