// Blender: an aniwrite animation drawn over in's image at key 0 plus the
// offset, the frame read anew each request, the trace line, and the stop
// for an animation that cannot be loaded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "blender.h"
#include "scene_fixture.h"

namespace {

struct Picture : Stream {
    std::vector<unsigned char> pixels;
    Gfx g{};
    Picture(int w, int h) : Stream(nullptr), pixels((size_t)w * h, 3)
    {
        g.w = w;
        g.h = h;
        g.pixels = pixels.data();
    }
    using Stream::Plug;
    Gfx* Plug(int, int) override { return &g; }
};

// Two one-pixel sprites (1 x 1 pictures stay 1 x 1 squares, drawn on their
// position): "a" of ink 9 visible at key 0, "b" of ink 5 hidden at key 0.
const char* kDescription =
    "keys 2\nsprite a box 1 1 9\nsprite b box 1 1 5\n"
    "track a\nkey 4 6 0 0\nkey 8 6 0 0\n"
    "track b\nkey 1 1 0 1\nkey 2 2 0 0\n";

struct BlenderTest : SceneDir {
    void write_Animation()
    {
        write("anim.txt", kDescription);
        std::string cmd = std::string(MORVEK_ANIWRITE) + " anim.txt anim.ani";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // Where each ink lies in `img`.
    static std::map<int, std::pair<int, int>> inks(const Picture& p)
    {
        std::map<int, std::pair<int, int>> at;
        for (int i = 0; i < p.g.w * p.g.h; i++)
            if (p.pixels[i] != 3) at[p.pixels[i]] = {i % p.g.w, i / p.g.w};
        return at;
    }
};

}   // namespace

TEST_F(BlenderTest, DrawsKeyZeroAtItsPositionPlusTheOffset)
{
    write_Animation();
    compile("b:blender(ani=anim.ani,frame=0,x=10,y=20);\n");
    testing::internal::CaptureStdout();
    Blender* b = (Blender*)chain->plg_Get("b");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " \376 b:blender -> (anim.ani)\n");
    Picture in(40, 40);
    b->in = &in;
    EXPECT_EQ(b->Plug(40, 40), &in.g);
    auto at = inks(in);
    EXPECT_EQ(at.size(), 1u) << "b is hidden at key 0";
    EXPECT_EQ(at[9], std::make_pair(14, 26));
    // frame is asked at every request: halfway to key 1, b shows too.
    ((Constant*)b->frame)->k = 1.5f;
    Picture again(40, 40);
    b->in = &again;
    b->Plug(40, 40);
    at = inks(again);
    EXPECT_EQ(at[9], std::make_pair(16, 26));   // 8 + 0.5 * (4 - 8) + 10
    EXPECT_EQ(at[5], std::make_pair(11, 21));   // 2 + 0.5 * (1 - 2) + 10, truncated
}

TEST_F(BlenderTest, AnimationThatCannotLoadStopsTheScene)
{
    write_Animation();
    write("nopic.txt", "keys 1\nsprite zz box 1 1 1\ntrack zz\nkey 0 0 0 0\n");
    ASSERT_EQ(std::system((std::string(MORVEK_ANIWRITE) + " nopic.txt nopic.ani && rm zz.png").c_str()), 0);
    for (const char* name : {"missing.ani", "nopic.ani"}) {
        SCOPED_TRACE(name);
        compile(std::string("b:blender(ani=") + name + ");\n");
        ExitCapture e = capture_Exit([&] { chain->plg_Get("b"); });
        EXPECT_EQ(e.code, 1);
        EXPECT_EQ(e.out, std::string(" \376 b:blender -> Error: animation ") + name + " not found !\n");
        delete chain;
        chain = nullptr;
    }
}
