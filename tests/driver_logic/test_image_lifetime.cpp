// Images handed out stay valid until the frame is over: each of the five
// producers that keep images (Layer, Texture, MPEG, Loop, Window) is asked
// for three sizes, and for the sizes A, B, A, inside one request, and every
// image it handed out is read afterwards (the sanitizer build catches a read
// of a freed image), with the contents the rescaling rules give.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "../../tools/common/png.h"
#include "compositing_fixture.h"
#include "dat.h"
#include "fake_glue.h"
#include "pack_fixture.h"
#include "window.h"

using Size = std::pair<int, int>;

// Asks its input for each size in turn within one request of its own, as a
// plug-in asking one producer for its target and its texture does.
class Puller : public Stream {
public:
    PlugIn* input = nullptr;
    std::vector<Size> sizes;
    std::function<void(int)> before = [](int) {};   // called before pull i
    std::vector<Gfx*> got;
    Puller() : Stream(nullptr) {}
    using Stream::Plug;
    Gfx* Plug(int, int) override
    {
        for (size_t i = 0; i < sizes.size(); i++) {
            before((int)i);
            got.push_back(plg_Stream(input, sizes[i].first, sizes[i].second));
        }
        return nullptr;
    }
};

// Every image handed out still has its size; reading all its pixels is what
// the sanitizer checks. Returns the last image.
static Gfx* expect_Valid(const std::vector<Gfx*>& got, const std::vector<Size>& sizes)
{
    EXPECT_EQ(got.size(), sizes.size());
    unsigned long sum = 0;
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_EQ(got[i]->width, sizes[i].first) << "image " << i;
        EXPECT_EQ(got[i]->height, sizes[i].second) << "image " << i;
        for (int p = 0; p < got[i]->width * got[i]->height; p++) sum += got[i]->pixels[p];
    }
    volatile unsigned long read = sum;   // keeps the reads in an optimised build
    (void)read;
    return got.empty() ? nullptr : got.back();
}

static const std::vector<Size> kThree = {{8, 8}, {4, 4}, {16, 2}};
static const std::vector<Size> kABA = {{8, 8}, {4, 4}, {8, 8}};

static int pattern(int x, int y)
{
    return (x * 7 + y * 29) & 255;
}

class Lifetime : public Compositing {
protected:
    void SetUp() override
    {
        Compositing::SetUp();
        fake_Reset();
        plg_Freq = 1.0f;
        plg_Time = 1000000;   // the fake clock's start: t = 0, so no video decodes
        std::vector<uint8_t> px(40 * 30);
        for (int i = 0; i < 40 * 30; i++) px[i] = (uint8_t)pattern(i % 40, i / 40);
        std::vector<uint8_t> png = tool_EncodePng(40, 30, 0, px.data());
        std::string clip = read_File(std::string(MORVEK_SOURCE_DIR) + "/tests/fixtures/mpeg/ipp.m1v");
        write("ralvento.dat", make_Pack({{"pic.png", std::string(png.begin(), png.end())}, {"ipp.m1v", clip}}));
        testing::internal::CaptureStdout();
        dat_Init("ralvento.dat");
        testing::internal::GetCapturedStdout();
    }

    Gfx* pull(PlugIn* p, const std::vector<Size>& sizes, std::function<void(int)> before = [](int) {})
    {
        Puller puller;
        puller.input = p;
        puller.sizes = sizes;
        puller.before = std::move(before);
        plg_Stream(&puller, 0, 0);
        return expect_Valid(puller.got, sizes);
    }
};

// A, B, A on a layer holding the pattern at A: B keeps A's even rows and
// columns, and A again is B scaled back up by 2.
TEST_F(Lifetime, Layer)
{
    Layer layer(nullptr);
    fill(&layer, 8, 8, pattern);
    pull(&layer, kThree);
    fill(&layer, 8, 8, pattern);
    Gfx* g = pull(&layer, kABA);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) ASSERT_EQ(g->pixels[y * 8 + x], pattern(x / 2 * 2, y / 2 * 2)) << x << "," << y;
}

// The loaded 40 x 30 picture, asked at 20 x 15, 40 x 30 and 20 x 15: the
// last is the first halving again, of the picture scaled up from it.
TEST_F(Lifetime, Texture)
{
    PlugIn* t = compile("s\nt=texture(in=pic.png);\n}\n", "s")->plg_Get("t");
    Gfx* g = pull(t, {{20, 15}, {40, 30}, {20, 15}});
    // 40 -> 20 -> 40 -> 20: every step keeps or repeats even columns and rows.
    for (int y = 0; y < 15; y++)
        for (int x = 0; x < 20; x++) ASSERT_EQ(g->pixels[y * 20 + x], pattern(x * 2, y * 2)) << x << "," << y;
    pull(t, {{20, 15}, {10, 10}, {40, 30}});
}

// Copies at sizes other than the video's: each size asked gets its own.
TEST_F(Lifetime, MpegCopies)
{
    PlugIn* v = compile("s\nv=mpeg(in=ipp.m1v);\n}\n", "s")->plg_Get("v");
    pull(v, kThree);
    pull(v, kABA);
}

// A loop asked at several sizes in one request: its buffer follows each
// feedback request's size.
TEST_F(Lifetime, Loop)
{
    PlugIn* l = compile("s\nl=loop(in=m);\nm:mixer(op=0,in=l);\n}\n", "s")->plg_Get("l");
    pull(l, kThree);
    pull(l, kABA);
}

// The window's size changes between three requests within one request of
// another plug-in; every cutout its " win=" graph received stays readable.
class Grabber : public Stream {
public:
    PlugIn* window = nullptr;
    std::vector<Gfx*> got;
    Layer layer{nullptr};
    Grabber() : Stream(nullptr) {}
    using Stream::Plug;
    Gfx* Plug(int w, int h) override
    {
        got.push_back(plg_Stream(window, w, h));
        return plg_Stream(&layer, w, h);
    }
};

TEST_F(Lifetime, WindowCutouts)
{
    Window* wnd = build<Window>("w=window(x=1,y=1);\n", "w");
    Grabber grab;
    grab.window = wnd;
    wnd->win = &grab;
    ProbeValue W("W", 0), H("H", 0);
    wnd->W = &W;
    wnd->H = &H;
    for (const std::vector<Size>& cut : {kThree, kABA}) {
        grab.got.clear();
        pull(wnd, {{20, 20}, {20, 20}, {20, 20}}, [&](int i) {
            W.v = (float)cut[i].first;
            H.v = (float)cut[i].second;
        });
        expect_Valid(grab.got, cut);
    }
}
