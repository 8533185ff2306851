// The plug-ins at the ends of a graph: Screen (presenting, warm-up, region
// checks), Texture (rescaling in place) and MPEG (pacing by the show clock,
// looping by reopening, output copies).
#include <gtest/gtest.h>

#include "fake_glue.h"
#include "dat.h"
#include "plg_mpeg.h"
#include "plg_texture.h"
#include "screen.h"
#include "pack_fixture.h"
#include "../../tools/common/png.h"
#include "script_fixture.h"

static std::string read_Fixture(const char* name)
{
    return read_File(std::string(MORVEK_SOURCE_DIR) + "/tests/fixtures/mpeg/" + name);
}

static std::string grey_Png(int w, int h, int level)
{
    std::vector<uint8_t> px((size_t)w * h);
    for (int i = 0; i < w * h; i++) px[i] = (uint8_t)(level + (i % w) * 7 + (i / w) * 3);
    std::vector<uint8_t> png = tool_EncodePng(w, h, 0, px.data());
    return std::string(png.begin(), png.end());
}

class Output : public ScriptDir {
protected:
    void SetUp() override
    {
        ScriptDir::SetUp();
        fake_Reset();
        plg_Freq = 1.0f;
        plg_Time = 1000000;   // the fake clock's start: t = 0
        write("ralvento.dat", make_Pack({{"pic.png", grey_Png(40, 30, 10)}, {"ipp.m1v", read_Fixture("ipp.m1v")}}));
        testing::internal::CaptureStdout();
        dat_Init("ralvento.dat");
        testing::internal::GetCapturedStdout();
    }
};

TEST_F(Output, ScreenDefaultsAndWarmUp)
{
    Script* s = compile("x.plg\nout:screen();\n}\n", "x.plg");
    PlugIn* out = s->plg_Get("out");
    EXPECT_EQ(out->Plug(0, 0), nullptr);
    EXPECT_TRUE(fake.frames.empty());   // the warm-up pull presents nothing
    EXPECT_EQ(out->Plug(256, 256), nullptr);
    ASSERT_EQ(fake.frames.size(), 1u);
    const FakeFrame& f = fake.frames[0];
    EXPECT_EQ(f.image_w, 320);
    EXPECT_EQ(f.image_h, 240);
    EXPECT_EQ(f.x, 0);
    EXPECT_EQ(f.y, 0);
    EXPECT_EQ(f.part, 320);
    EXPECT_EQ(f.h, 240);
}

TEST_F(Output, ScreenHandsItsRegionToTheGlue)
{
    Script* s = compile("x.plg\nout:screen(xres=64,yres=48,x=5,y=7,w=32,h=20);\n}\n", "x.plg");
    EXPECT_EQ(s->plg_Get("out")->Plug(256, 256), nullptr);
    ASSERT_EQ(fake.frames.size(), 1u);
    const FakeFrame& f = fake.frames[0];
    EXPECT_EQ(f.image_w, 64);
    EXPECT_EQ(f.image_h, 48);
    EXPECT_EQ(f.x, 5);
    EXPECT_EQ(f.y, 7);
    EXPECT_EQ(f.part, 32);
    EXPECT_EQ(f.h, 20);
}

TEST_F(Output, WarmUpPullsTheInputAtTheScreensOwnSize)
{
    // The texture is rescaled to whatever size it is asked: after the
    // warm-up pull it holds the screen's xres x yres, whatever main passed.
    struct Case {
        const char* params;
        int w, h;
    } cases[] = {{"xres=64,yres=48", 64, 48}, {"", 320, 240}, {"xres=17,yres=5,w=9,h=3", 17, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        Script* s = compile(std::string("x.plg\nt:texture(in=pic.png);\nout:screen(in=t,") + c.params + ");\n}\n",
                            "x.plg");
        auto* out = (Screen*)s->plg_Get("out");
        auto* t = (Texture*)out->in;
        ASSERT_EQ(t->picture->width, 40);
        EXPECT_EQ(out->Plug(0, 0), nullptr);
        EXPECT_EQ(t->picture->width, c.w);
        EXPECT_EQ(t->picture->height, c.h);
        EXPECT_TRUE(fake.frames.empty());
        delete chain;
        chain = nullptr;
    }
}

TEST_F(Output, ScreenRegionMustLieInsideItsImage)
{
    struct Case {
        const char* params;
        bool ok;
    } cases[] = {
        {"xres=64,yres=48,y=8,h=40", true},
        {"xres=64,yres=48,y=9,h=40", false},
        {"xres=64,yres=48,w=32,h=96", true},   // rows of 32 read with pitch 32: still inside
        {"xres=0", false},
        {"xres=64,yres=48,w=0", false},
        {"xres=64,yres=48,y=-1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        std::string script = std::string("x.plg\nout:screen(") + c.params + ");\n}\n";
        if (c.ok) {
            compile(script, "x.plg")->plg_Get("out");
            delete chain;
            chain = nullptr;
        } else {
            EXPECT_EXIT(compile(script, "x.plg")->plg_Get("out"), ::testing::ExitedWithCode(1), "");
        }
    }
}

TEST_F(Output, ScreensAreBoundedLikeAnyImage)
{
    // At most 16777216 pixels, as in every version 0.9 image.
    const struct {
        const char* params;
        const char* error;   // null: the screen is built
    } cases[] = {
        {"xres=4096,yres=4096", nullptr},
        {"xres=16777216,yres=1,w=64,h=1", nullptr},
        {"xres=4097,yres=4096", "screen 4097x4096 too large: at most 16777216 pixels"},
        {"xres=16777218,yres=1,w=64,h=1", "screen 16777218x1 too large: at most 16777216 pixels"},   // exact as a float
        {"xres=65536,yres=32768", "screen 65536x32768 too large: at most 16777216 pixels"},
        {"xres=1000000,yres=1000000", "screen 1000000x1000000 too large: at most 16777216 pixels"},   // past an int
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        std::string script = std::string("x.plg\nout:screen(") + c.params + ");\n}\n";
        if (!c.error) {
            auto* out = (Screen*)compile(script, "x.plg")->plg_Get("out");
            EXPECT_EQ((long long)out->xres * out->yres, 16777216);
            delete chain;
            chain = nullptr;
            continue;
        }
        EXPECT_EXIT(
            {
                dup2(2, 1);
                compile(script, "x.plg")->plg_Get("out");
            },
            ::testing::ExitedWithCode(1), std::string("\n-> Error: ") + c.error + " !\n");
    }
}

TEST_F(Output, TextureRescalesItsOwnImage)
{
    Script* s = compile("x.plg\nt:texture(in=PIC.PNG);\n}\n", "x.plg");
    PlugIn* t = s->plg_Get("t");
    Gfx* own = plg_Stream(t, 40, 30);
    EXPECT_EQ(plg_Stream(t, 40, 30), own);
    own->pixels[0] = 250;   // drawn into by a later plug-in: carried along
    Gfx* big = plg_Stream(t, 80, 60);
    ASSERT_EQ(big->width, 80);
    EXPECT_EQ(big->pixels[0], 250);
    EXPECT_EQ(big->pixels[81], 250);
    EXPECT_EQ(big->pixels[2], 10 + 7);
    Gfx* back = plg_Stream(t, 40, 30);
    EXPECT_EQ(back->pixels[0], 250);
    EXPECT_EQ(back->pixels[40 * 29 + 39], (uint8_t)(10 + 39 * 7 + 29 * 3));
    // Only the height changes: row y of the 40 x 60 image is row y / 2.
    Gfx* tall = plg_Stream(t, 40, 60);
    ASSERT_EQ(tall->height, 60);
    EXPECT_EQ(tall->pixels[40 * 1], 250);
    EXPECT_EQ(tall->pixels[40 * 59 + 39], (uint8_t)(10 + 39 * 7 + 29 * 3));
    EXPECT_EQ(tall->pixels[40 * 7 + 3], (uint8_t)(10 + 3 * 7 + 3 * 3));
}

TEST_F(Output, TextureAskedForNoRowsKeepsItsPicture)
{
    // The 40 x 30 picture, pixel (x, y) = 10 + 7x + 3y, asked for no rows,
    // then at 80 x 60: the ratios are 40 / 80 and 30 / 60, so pixel (x, y)
    // is the picture's (x / 2, y / 2). Back at 40 x 30 after no columns, the
    // ratios are 2: pixel (x, y) is the 80 x 60 image's (2x, 2y), that is the
    // picture's (x, y).
    Script* s = compile("x.plg\nt:texture(in=pic.png);\n}\n", "x.plg");
    PlugIn* t = s->plg_Get("t");
    auto pic = [](int x, int y) { return (uint8_t)(10 + x * 7 + y * 3); };
    Gfx* none = plg_Stream(t, 40, 0);
    EXPECT_EQ(none->width, 40);
    EXPECT_EQ(none->height, 0);
    Gfx* big = plg_Stream(t, 80, 60);
    ASSERT_EQ(big->width, 80);
    ASSERT_EQ(big->height, 60);
    for (int y = 0; y < 60; y++)
        for (int x = 0; x < 80; x++) ASSERT_EQ(big->pixels[y * 80 + x], pic(x / 2, y / 2)) << x << "," << y;
    EXPECT_EQ(plg_Stream(t, 0, 30)->height, 30);
    Gfx* back = plg_Stream(t, 40, 30);
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 40; x++) ASSERT_EQ(back->pixels[y * 40 + x], pic(x, y)) << x << "," << y;
}

TEST_F(Output, OneTextureAskedForTwoSizesWithinOneRequest)
{
    // The warper pulls " in=" at 64 x 48, then " tex=" at 256 x 256, both
    // from the one shared 40 x 30 texture. The second request rescales the first
    // image, which stays the target the warper draws into: with no waves,
    // pixel (x, y) shows texel (x, y) of the 256 x 256 image, that is pixel
    // (x / 4, y * 48 / 256) of the 64 x 48 one, that is the picture's pixel
    // at those coordinates times 40 / 64 and 30 / 48 (all truncated).
    Script* s = compile("x.plg\nt=texture(in=pic.png);\nw:warper(in=t,tex=t);\n}\n", "x.plg");
    PlugIn* w = s->plg_Get("w");
    auto pic = [](int x, int y) { return (uint8_t)(10 + x * 7 + y * 3); };
    Gfx* g = plg_Stream(w, 64, 48);
    ASSERT_EQ(g->width, 64);
    ASSERT_EQ(g->height, 48);
    for (int y = 0; y < 48; y++)
        for (int x = 0; x < 64; x++) {
            int px = x / 4, py = y * 48 / 256;
            ASSERT_EQ(g->pixels[y * 64 + x], pic(px * 40 / 64, py * 30 / 48)) << x << "," << y;
        }
}

TEST_F(Output, MissingPicturesAndVideosEndTheProgram)
{
    // The error line goes to standard output, here sent where the death
    // test reads it.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            compile("x.plg\nt:texture(in=none.png);\n}\n", "x.plg")->plg_Get("t");
        },
        ::testing::ExitedWithCode(1), "-> Error: texture 'none.png' not found !\n");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            compile("x.plg\nv:mpeg(in=none.m1v);\n}\n", "x.plg")->plg_Get("v");
        },
        ::testing::ExitedWithCode(1), "-> Error: video none.m1v not found ! !\n");
}

// The left level of each 40 by 24 test frame tells which picture it is.
static int picture_Of(Gfx* g)
{
    return (g->pixels[0] - 24 + 16) / 32;
}

TEST_F(Output, MpegPacingAndLooping)
{
    Script* s = compile("x.plg\nv:mpeg(in=ipp.m1v);\n}\n", "x.plg");
    auto* v = s->plg_Get("v");
    Gfx* g = plg_Stream(v, 40, 24);
    EXPECT_EQ(g->pixels[0], 0);   // t = 0: nothing decoded
    // One time unit later ten decode attempts are due; the first finds the
    // stream closed and reopens it, the frame stays black.
    fake_Advance(1000000);
    std::vector<int> seen;
    for (int i = 0; i < 40; i++) seen.push_back(picture_Of(plg_Stream(v, 40, 24)));
    int decoded = 0;
    for (size_t i = 1; i < seen.size(); i++) decoded += seen[i] != seen[i - 1];
    EXPECT_EQ(seen[0], picture_Of(g));   // the reopening attempt
    EXPECT_LE(decoded, 10);
    EXPECT_GE(decoded, 5);
    // Far later every request decodes one picture until the end, then the
    // video starts over.
    fake_Advance(100000000);
    std::vector<int> later;
    for (int i = 0; i < 60; i++) later.push_back(picture_Of(plg_Stream(v, 40, 24)));
    int max_seen = *std::max_element(later.begin(), later.end());
    int restarts = 0;
    for (size_t i = 1; i < later.size(); i++) restarts += later[i] < later[i - 1] && later[i - 1] == max_seen;
    EXPECT_GE(restarts, 2);
}

TEST_F(Output, MpegDecodesOnlyAfterTheStartOfThePart)
{
    // A decode attempt needs t > 0 and frames / t < 10; each attempt counts.
    struct Step {
        const char* name;
        long clock_after_start;   // microseconds of the fake clock since plg_Time; t = that / 1e6
        int frames;
    } steps[] = {
        {"t below 0", -500000, 0},
        {"t = 0", 0, 0},
        {"t = 0.05: 0 / t < 10", 50000, 1},
        {"t = 0.09: 1 / t is above 10", 90000, 1},
        {"t = 0.11", 110000, 2},
        {"t = 0.15: 2 / t is above 10", 150000, 2},
    };
    Script* s = compile("x.plg\nv:mpeg(in=ipp.m1v);\n}\n", "x.plg");
    auto* v = (MPEG*)s->plg_Get("v");
    long now = 1000000;   // the fake clock's start
    for (const Step& st : steps) {
        SCOPED_TRACE(st.name);
        plg_Time = now - st.clock_after_start;
        plg_Stream(v, 40, 24);
        EXPECT_EQ(v->frames, st.frames);
    }
}

TEST_F(Output, MpegCopiesForOtherSizes)
{
    Script* s = compile("x.plg\nv:mpeg(in=ipp.m1v);\n}\n", "x.plg");
    auto* v = s->plg_Get("v");
    Gfx* own = plg_Stream(v, 40, 24);
    Gfx* a = plg_Stream(v, 80, 48);
    EXPECT_NE(a, own);
    EXPECT_EQ(a->width, 80);
    Gfx* b = plg_Stream(v, 20, 12);
    EXPECT_EQ(b->width, 20);
    EXPECT_EQ(b->height, 12);
    EXPECT_EQ(plg_Stream(v, 40, 24), own);
}

// A Screen whose input is another Screen gets no image: a clear error at the
// warm-up pull and when presenting, never a stray access.
TEST_F(Output, ScreenInputWithoutImageIsAnError)
{
    for (int width : {0, 256}) {
        SCOPED_TRACE(width);
        Script* s = compile("x.plg\nout:screen(in=inner);\ninner:screen();\n}\n", "x.plg");
        PlugIn* out = s->plg_Get("out");
        EXPECT_EXIT(
            {
                dup2(2, 1);
                out->Plug(width, 256);
            },
            ::testing::ExitedWithCode(1), "-> Error: input stream returned no image of the requested size !");
        delete chain;
        chain = nullptr;
    }
}
