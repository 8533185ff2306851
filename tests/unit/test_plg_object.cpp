// The Object plug-in: defaults and what it passes to run_Object, the bump
// picture rescaled to 256 by 256 before it becomes a bump table, a missing
// bump picture, and its fatal messages. Its images are compared with
// run_Object called directly on the same mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dat.h"
#include "mapper.h"
#include "meshgen.h"
#include "pack_fixture.h"
#include "plg_object.h"
#include "png.h"
#include "script_fixture.h"
#include "subprocess.h"

namespace {

// Copies the bytes into a string, the form make_Pack and write take.
std::string bytes_Of(const std::vector<uint8_t>& v)
{
    return std::string(v.begin(), v.end());
}

// A grey picture as an RGB PNG (r = g = b keeps the grey level exactly).
std::string grey_Png(int w, int h, unsigned char (*level)(int x, int y))
{
    // Each grey level is written three times: colour type 2 in the PNG standard is RGB with three
    // bytes per pixel.
    std::vector<uint8_t> rgb;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) rgb.insert(rgb.end(), 3, level(x, y));
    return bytes_Of(tool_EncodePng(w, h, 2, rgb.data()));
}

unsigned char ridges(int x, int y)
{
    // A pattern that differs along both axes, so a swapped, shifted or wrongly scaled picture
    // changes the bytes compared.
    return (unsigned char)((x * 37) ^ (y * 11));
}

// The show's pack for these tests: a sphere, a damaged mesh, and a 128 by
// 128 bump picture.
std::string show_Pack()
{
    // "broken" is a short byte string that the error cases expect vec_Load to reject, reporting it
    // as not found.
    return make_Pack({{"ball", bytes_Of(tool_EncodeMesh(tool_Sphere(110, 10, 20)))},
                      {"bump128", grey_Png(128, 128, ridges)},
                      {"broken", std::string("\x05\x00\x00\x00\x01\x00", 6)}});
}

std::vector<unsigned char> pixels(Gfx* g)
{
    // One byte per pixel. The size is computed in size_t.
    return std::vector<unsigned char>(g->pixels, g->pixels + (size_t)g->width * g->height);
}

class ObjectPlugin : public ScriptDir {
protected:
    VecObject* ball = nullptr;

    void SetUp() override
    {
        ScriptDir::SetUp();
        // The pack is written under the show's name before dat_Init reads it. dat_Init's console
        // output is captured and dropped.
        write("ralvento.dat", show_Pack());
        testing::internal::CaptureStdout();
        dat_Init("ralvento.dat");
        testing::internal::GetCapturedStdout();
        // The same mesh the plug-in loads by name, used to render the expected images directly.
        ball = vec_Load("ball");
        ASSERT_NE(ball, nullptr);
    }
    void TearDown() override
    {
        vec_Done(ball);
        ScriptDir::TearDown();
    }
    Object* build(const std::string& params)
    {
        delete chain;
        chain = nullptr;
        // t is declared so that tex=t has a plazma to name. The dynamic_cast yields null if "out"
        // is not an Object.
        Script* s = compile("x.plg\nt:plazma();\nout:object(" + params + ");\n}\n", "x.plg");
        return dynamic_cast<Object*>(s->plg_Get("out"));
    }
};

// The arguments in the order run_Object takes them. plasma_tex chooses the plazma image or black
// as the texture.
struct Expect {
    float fov;
    int type;
    float x, y, z;
    int r, g, b;
    float a, bb, c;
    bool plasma_tex;
};

}  // namespace

TEST_F(ObjectPlugin, PassesItsValuesToTheRenderer)
{
    // The image the test expects t:plazma() to stream at 256 × 256. black is the texture the
    // renderer gets when no tex= is given.
    Gfx* plasma = gfx_Init(256, 256);
    unsigned char* table = map_InitPlazma(256, 256);
    run_Plazma(127, 127, 127, 127, 127, 127, 255, 255, 255, 0, table, plasma);
    free(table);
    Gfx* black = gfx_Init(256, 256);
    struct Case {
        const char* name;
        const char* params;
        Expect e;
    } cases[] = {
        {"defaults: mode 1, skew 128, colour 255", "obj=ball", {128, 1, 0, 0, 0, 255, 255, 255, 0, 0, 0, false}},
        {"every value, truncated where it is an int",
         "obj=ball,tex=t,type=9.7,x=3,y=-4,z=50,rr=10,gg=20,bb=90.9,a=0.3,b=0.6,c=0.9,skew=200",
         {200, 9, 3, -4, 50, 10, 20, 90, 0.3f, 0.6f, 0.9f, true}},
        {"mode 4 places the centre", "obj=BALL,type=4,x=40,y=30,bb=7", {128, 4, 40, 30, 0, 255, 255, 7, 0, 0, 0, false}},
        {"a texture in mode 7", "obj=ball,tex=t,type=7,a=1,b=2", {128, 7, 0, 0, 0, 255, 255, 255, 1, 2, 0, true}},
    };
    // Worked defaults: skew 128 becomes the first argument, mode 1, colour 255. type 9.7 truncates
    // to 9 and bb 90.9 to 90. obj=BALL still loads "ball".
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Object* o = build(c.params);
        ASSERT_NE(o, nullptr);
        // No bump= given, so no bump table is built.
        EXPECT_EQ(o->bumpTable, nullptr);
        Gfx* got = plg_Stream(o, 96, 72);
        Gfx* want = gfx_Init(96, 72);
        const Expect& e = c.e;
        run_Object(ball, e.fov, e.type, e.x, e.y, e.z, e.r, e.g, e.b, e.a, e.bb, e.c, nullptr,
                   e.plasma_tex ? plasma : black, want);
        // More than 100 lit pixels in the expected image keep the comparison from passing on two
        // empty frames.
        EXPECT_GT(std::count_if(want->pixels, want->pixels + 96 * 72, [](unsigned char p) { return p != 0; }), 100);
        EXPECT_EQ(pixels(got), pixels(want));
        gfx_Done(want);
    }
    gfx_Done(plasma);
    gfx_Done(black);
}

TEST_F(ObjectPlugin, BumpPictureIsRescaledTo256)
{
    // The 128 x 128 picture, each pixel doubled: what a rescale to 256 x 256 gives.
    Gfx* doubled = gfx_Init(256, 256);
    // Each pixel of the 128 × 128 picture fills a 2 × 2 block, and vec_BumpTable turns that 256 ×
    // 256 picture into the table expected.
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) doubled->pixels[y * 256 + x] = ridges(x / 2, y / 2);
    Gfx* want_table = vec_BumpTable(doubled);
    gfx_Done(doubled);

    Object* o = build("obj=ball,bump=bump128,type=8");
    ASSERT_NE(o->bumpTable, nullptr);
    // The bump table is 1024 wide for a 256 × 256 picture.
    ASSERT_EQ(o->bumpTable->width, 1024);
    ASSERT_EQ(o->bumpTable->height, 256);
    EXPECT_EQ(pixels(o->bumpTable), pixels(want_table));

    Gfx* got = plg_Stream(o, 96, 72);
    Gfx* want = gfx_Init(96, 72);
    Gfx* black = gfx_Init(256, 256);
    // Renders with the expected table in mode 8 and the defaults, to compare the plug-in's frame
    // against.
    run_Object(ball, 128, 8, 0, 0, 0, 255, 255, 255, 0, 0, 0, want_table, black, want);
    EXPECT_EQ(pixels(got), pixels(want));
    gfx_Done(black);
    gfx_Done(want);
    gfx_Done(want_table);
}

TEST_F(ObjectPlugin, MissingBumpPictureIsNoError)
{
    // An unknown bump name leaves the table null, and the object still streams.
    Object* o = build("obj=ball,bump=nothing,type=2");
    EXPECT_EQ(o->bumpTable, nullptr);
    EXPECT_NE(plg_Stream(o, 32, 24), nullptr);
}

TEST(ObjectPluginErrors, Messages)
{
    struct Case {
        const char* decl;
        const char* message;   // empty: accepted
    } cases[] = {
        {"object(obj=nothing)", "object 'nothing' not found"},
        {"object(obj=broken)", "object 'broken' not found"},
        {"object()", "object '' not found"},
        {"object(obj=ball,type=10)", "unknown shading"},
        {"object(obj=ball,type=-1)", "unknown shading"},
        {"object(obj=ball,type=9.9)", ""},
        {"object(obj=ball,type=-0.5)", ""},
        {"object(obj=ball,bump=nothing)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decl);
        // Each run gets its own directory holding the script under the show's name and the pack.
        // The runner asks "out" for 32 × 24.
        RunResult r = run_In_Dir({MORVEK_PLGRUN, "x.plg", "out", "32", "24"},
                                 {{"ralvento.plg", std::string("x.plg\nout:") + c.decl + ";\n}\n"},
                                  {"ralvento.dat", show_Pack()}});
        // Worked cases: type 9.9 truncates to 9 and -0.5 to 0, both accepted. Types 10 and -1 are
        // refused, and an empty obj= reports the name ''.
        if (*c.message) {
            EXPECT_EQ(r.code, 1);
            EXPECT_NE(r.out.find(std::string("-> Error: ") + c.message + " !\n"), std::string::npos) << r.out;
        } else {
            EXPECT_EQ(r.code, 0) << r.out;
            EXPECT_NE(r.out.find("frame 0: 32x24"), std::string::npos) << r.out;
        }
    }
}
