// Sprite animations from files: what aniwrite writes loads through
// ani_Load with its pictures (opened relative to the current directory) and
// draws as placed; spr_Load takes one-channel pictures only.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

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
