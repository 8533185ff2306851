// Images without pixels: a width or height of 0 gives an image that has no
// surface but one readable black byte, every plug-in answers such requests
// (and grows out of them again) through its real producers, and a size the
// console cannot hold, or a negative one, ends the program through the
// engine's error exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "gfx.h"
#include "png_writer.h"
#include "scene_fixture.h"

TEST(EmptyImage, HasItsSizeNoSurfaceAndOneBlackByte)
{
    for (auto wh : {std::pair(0, 5), std::pair(5, 0), std::pair(0, 0)}) {
        Gfx* g = gfx_Init(wh.first, wh.second);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->w, wh.first);
        EXPECT_EQ(g->h, wh.second);
        EXPECT_EQ(g->surface, nullptr);
        ASSERT_NE(g->pixels, nullptr);
        EXPECT_EQ(g->pixels[0], 0);
        EXPECT_EQ(gfx_Done(g), 1);
    }
}

static int shutdowns;

static void count_Shutdown()
{
    shutdowns++;
}

TEST(EmptyImage, SizesTheConsoleCannotHoldEndTheProgram)
{
    const struct {
        int w, h;
        const char* message;
    } cases[] = {
        {5000, 4000, "-> Error: gfx_Init(): no 5000x4000 image (surface size out of range) !\n"},
        {-1, 3, "-> Error: gfx_Init(): bad image size -1x3 !\n"},
        {4, -2, "-> Error: gfx_Init(): bad image size 4x-2 !\n"},
    };
    plg_Shutdown = count_Shutdown;
    for (auto& c : cases) {
        shutdowns = 0;
        ExitCapture r = capture_Exit([&] { gfx_Init(c.w, c.h); });
        EXPECT_EQ(r.code, 1) << c.message;
        EXPECT_EQ(r.out, c.message);
        EXPECT_EQ(shutdowns, 1) << "music and display shut down first";
    }
    plg_Shutdown = nullptr;
}

namespace {

struct EmptyRequests : SceneDir {
    void SetUp() override
    {
        SceneDir::SetUp();
        PngSpec spec;
        spec.width = 3;
        spec.height = 2;
        spec.samples = {1, 2, 3, 4, 5, 6};
        Bytes png = png_Encode(spec);
        std::ofstream("pic.png", std::ios::binary).write((const char*)png.data(), (std::streamsize)png.size());
        write("anim.txt", "keys 2\nsprite a box 6 4 9\ntrack a\nkey 1 1 0 0\nkey 3 0 40 0\n");
        ASSERT_EQ(std::system((std::string(MORVEK_ANIWRITE) + " anim.txt anim.ani").c_str()), 0);
    }
    // The label's image at w x h, from the scene's own producers.
    Gfx* pull(const char* label, int w, int h)
    {
        testing::internal::CaptureStdout();
        PlugIn* p = chain->plg_Get(label);
        testing::internal::GetCapturedStdout();
        return plg_Stream(p, w, h);
    }
};

}   // namespace

// Empty requests in every direction, then a picture's size and an empty one
// again: each answer has the size asked for, and nothing is read or written
// outside an image (the sanitizer tree checks that).
TEST_F(EmptyRequests, EveryPluginAnswersThemThroughRealProducers)
{
    std::vector<std::string> scenes = {
        "p:loop(type=0);", "p:loop(type=1);", "p:texture(in=pic.png);", "p:window(x=1,y=1,W=2,H=2);",
        "p:fork(num=2,inc='N',dec='P',s1=a,s2=a);\na:mirror(level=2);", "p:blender(ani=anim.ani,frame=0.5,x=-1,y=1);",
        "p:shift(x1=1,x2=2,y1=1,y2=2);", "p:shift(type=1,x1=1,x2=2,y1=1,y2=2);",
        // A shift asked at 0 by h from a mirror halving a single column.
        "p:mirror(level=1,tex=s);\ns:shift(x1=1,y1=1);", "p:mirror(level=1,tex=s);\ns:shift(type=1,x1=1,y1=1);",
    };
    for (int level = 0; level <= 3; level++) scenes.push_back("p:mirror(level=" + std::to_string(level) + ");");
    for (int op : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17, 21})
        scenes.push_back("p:mixer(op=" + std::to_string(op) + ",Int=2,tex=t);\nt:texture(in=pic.png);");
    const std::pair<int, int> sizes[] = {{0, 3}, {3, 0}, {0, 0}, {1, 1}, {1, 5}, {5, 1}, {4, 3}, {0, 3}};
    for (const std::string& scene : scenes) {
        SCOPED_TRACE(scene);
        compile(scene + "\n");
        for (auto [w, h] : sizes) {
            Gfx* g = pull("p", w, h);
            ASSERT_NE(g, nullptr) << w << "x" << h;
            ASSERT_EQ(g->w, w);
            ASSERT_EQ(g->h, h);
        }
        delete chain;
        chain = nullptr;
    }
}

// A texture asked for no rows, then at 6 x 4: the ratios 3 / 6 and 2 / 4
// make pixel (x, y) the picture's (x / 2, y / 2), the picture's pixels being
// 1 to 6 row by row; after no columns, 3 x 2 gives the picture back.
TEST_F(EmptyRequests, TextureAskedForNoRowsKeepsItsPicture)
{
    compile("t=texture(in=pic.png);\n");   // shared: every pull asks the one texture
    auto pic = [](int x, int y) { return 1 + x + 3 * y; };
    EXPECT_EQ(pull("t", 3, 0)->h, 0);
    Gfx* big = pull("t", 6, 4);
    ASSERT_EQ(big->w, 6);
    ASSERT_EQ(big->h, 4);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 6; x++) EXPECT_EQ(big->pixels[y * 6 + x], pic(x / 2, y / 2)) << x << "," << y;
    EXPECT_EQ(pull("t", 0, 4)->w, 0);
    Gfx* back = pull("t", 3, 2);
    for (int i = 0; i < 6; i++) EXPECT_EQ(back->pixels[i], 1 + i);
}

// A screen's warm-up pull through a mirror that halves its one row: the
// mirror's texture is asked for no rows at all.
TEST_F(EmptyRequests, ZeroHeightMirrorUnderAScreen)
{
    write("s.pal", std::string(768, '\1'));
    compile("output=screen(xres=4,yres=1,pal=s.pal,in=z);\nz:mirror(level=0);\n");
    testing::internal::CaptureStdout();
    PlugIn* out = chain->plg_Get("output");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(plg_Stream(out, 0, 0), nullptr);
}
