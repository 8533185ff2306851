// The reworked plug-ins of version 0.9: their trace lines, their errors, the
// palette of Screen, Key's presses and Space, Path's linear types, Mixer's
// operations 13, 14 and 17, Loop's resampling and Window's placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "key.h"
#include "loop.h"
#include "mixer.h"
#include "oscilator.h"
#include "path.h"
#include "plugin_fixture.h"
#include "png_writer.h"
#include "scene_fixture.h"
#include "screen.h"
#include "video.h"
#include "window.h"

using Plugins09 = SceneDir;

// A palette file whose entry 7 is pure red at full level.
static std::string red_Palette()
{
    // Each entry takes three bytes, so entry 7 starts at byte 21. 63 is the top of the 0..63 range
    // that the screen test scales by 4; the other 767 bytes stay 0.
    std::string pal(768, '\0');
    pal[7 * 3] = 63;
    return pal;
}

// A w × h PNG filled by png_FillRandom with 7 and encoded to bytes, for scenes that load a texture
// from a file.
static std::string grey_Png(int w, int h)
{
    PngSpec spec;
    spec.width = w;
    spec.height = h;
    png_FillRandom(spec, 7);
    Bytes b = png_Encode(spec);
    return std::string(b.begin(), b.end());
}

TEST_F(Plugins09, TraceLines)
{
    write("p.pal", red_Palette());
    write("pic.png", grey_Png(4, 4));
    struct Case {
        const char* scene;
        const char* trace;
    } cases[] = {
        {"a:screen(xres=64,yres=48,pal=p.pal);", " \xFE a:screen -> (64x48)\n"},
        {"a:screen(pal=p.pal);", " \xFE a:screen -> (320x240)\n"},
        {"a:texture(in=pic.png);", " \xFE a:texture -> (pic.png)\n"},
        {"a:oscilator(fce=2);", " \xFE a:oscilator \n"},
        {"a:key(inc='A',dec='B');", " \xFE a:key \n"},
        {"a:path(num=3,type=1,y=1,2,3);", " \xFE a:path -> (3)\n"},
        {"a:mixer(op=17);", " \xFE a:mixer \n"},
        {"a:loop(type=1);", " \xFE a:loop \n"},
        {"a:mirror(level=0);", " \xFE a:mirror \n"},
        {"a:window(x=4);", " \xFE a:window \n"},
        // parameters built on the way print inside the line that reads them
        {"b:oscilator;\na:path(num=2,type=3,time=b,y=1,2);", " \xFE a:path -> (2)\n \xFE b:oscilator \n"},
    };
    // Each case compiles a fresh scene and captures output only around building "a", so the trace
    // holds just that build's lines. The chain is deleted and set to null before the next compile.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        compile(c.scene);
        testing::internal::CaptureStdout();
        chain->plg_Get("a");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.trace);
        delete chain;
        chain = nullptr;
    }
}

TEST_F(Plugins09, ConstructionErrors)
{
    struct Case {
        const char* scene;
        const char* out;
    } cases[] = {
        {"a:key(inc=300);", " \xFE a:key \n\n\n-> Error: scan code out of range !\n"},
        {"a:key(inc='A',dec=-1);", " \xFE a:key \n\n\n-> Error: scan code out of range !\n"},
        {"a:path(num=2,type=0,y=1,2);", " \xFE a:path \n\n-> Error: minimum for num= of spline control points is 3 !\n"},
        {"a:path(num=2,type=1,y=1,2);", " \xFE a:path \n\n-> Error: minimum for num= of spline control points is 3 !\n"},
        {"a:path(num=1,type=2,y=1);", " \xFE a:path \n\n-> Error: minimum for num= of control points is 2 !\n"},
        {"a:path(num=1,type=4,y=1);", " \xFE a:path \n\n-> Error: unknown spline type !\n"},
        {"a:path(num=3,type=-1,y=1,2,3);", " \xFE a:path \n\n-> Error: unknown spline type !\n"},
        {"a:screen(xres=64,yres=48);", " \xFE a:screen -> Error: screen 'a': parameter pal= is compulsory !\n"},
        {"a:texture(in=none.png);", " \xFE a:texture -> Error: texture 'none.png' not found !\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        compile(c.scene);
        // Building "a" must end the program with code 1. capture_Exit keeps both that code and
        // everything printed up to the exit, including the trace line.
        ExitCapture e = capture_Exit([&] { chain->plg_Get("a"); });
        EXPECT_EQ(e.code, 1);
        EXPECT_EQ(e.out, c.out);
        delete chain;
        chain = nullptr;
    }
}

// A palette reaches the console only on frames whose shade is not 0, and
// then on every such frame; the warm-up pull presents nothing.
TEST_F(Plugins09, ScreenLoadsItsPaletteOnlyDuringAFade)
{
    write("p.pal", red_Palette());
    compile("o:screen(xres=64,yres=48,pal=p.pal);");
    PlugIn* screen = chain->plg_Get("o");
    // A marker written into entry 7 before the first frame, so a frame that loads no palette
    // leaves it in place.
    const unsigned kUnset = 0x123456;
    struct Frame {
        int width, shade;
        unsigned want;   // entry 7 of the palette words afterwards
    } frames[] = {
        {0, -20, kUnset},            // warm-up
        {256, 0, kUnset},            // full brightness: the palette stays as it was
        {256, -31, 128u << 16},      // (63 - 31) * 4
        {256, -10, 212u << 16},      // again at the next frame of the fade
        {256, 0, 212u << 16},
    };
    VIDEO_pal[7] = kUnset;
    // The frames share one screen and run in order, so each expectation depends on those before
    // it. The 212 of the last frame is the one left by the shade -10 frame.
    for (const Frame& f : frames) {
        plg_Shade = f.shade;
        EXPECT_EQ(screen->Plug(f.width, 256), nullptr);
        EXPECT_EQ(VIDEO_pal[7], f.want) << "shade " << f.shade << " width " << f.width;
    }
    // Over five frames the console was opened exactly once, and deleting the chain leaves it open,
    // so video_Done closes it at the end.
    EXPECT_EQ(video_Set, 1);
    delete chain;
    chain = nullptr;
    EXPECT_EQ(video_Set, 1) << "the console stays open";
    plg_Shade = 0;
    video_Done();
}

TEST_F(Plugins09, KeyMovesOneStepPerPressAndSpaceReturnsToStart)
{
    // dec=90 gives the code directly, the same key as 'Z' in the frames. From start 1, a frame
    // with A adds 0.5 and one with Z takes 0.5, while both together leave the value. Space goes
    // back to 1 before an A in the same frame adds its step, and 0 and 3 bound the value.
    compile("k:key(inc='A',dec=90,min=0,max=3,start=1,step=0.5);");
    PlugIn* key = chain->plg_Get("k");
    struct Frame {
        std::vector<int> keys;
        float want;
    } frames[] = {
        {{'A'}, 1.5f}, {{}, 1.5f}, {{'A'}, 2.0f}, {{'A', 'Z'}, 2.0f}, {{'Z'}, 1.5f},
        {{'A'}, 2.0f}, {{'A'}, 2.5f}, {{'A'}, 3.0f}, {{'A'}, 3.0f},   // held at max
        {{' '}, 1.0f}, {{' ', 'A'}, 1.5f}, {{'Z'}, 1.0f}, {{'Z'}, 0.5f}, {{'Z'}, 0.0f}, {{'Z'}, 0.0f},
    };
    int n = 0;
    for (const Frame& f : frames) {
        press(f.keys);
        EXPECT_FLOAT_EQ(key->Plug(), f.want) << "frame " << n++;
    }
    // Releases every key so that no press is left over for the next test.
    press({});
}

// Without bounds and step a key runs from 0 to 1 in steps of 0.1.
TEST_F(Plugins09, KeyDefaultsRunFromZeroToOneInTenths)
{
    compile("k:key(inc='A',dec='B');");
    PlugIn* key = chain->plg_Get("k");
    float want = 0;
    for (int i = 0; i < 12; i++) {
        press({'A'});
        // Ten steps of 0.1 reach 1.0 and the last two presses stay there. One press of B then
        // gives 0.9.
        want = std::min(want + 0.1f, 1.0f);
        EXPECT_FLOAT_EQ(key->Plug(), want) << "press " << i;
    }
    press({'B'});
    EXPECT_FLOAT_EQ(key->Plug(), 0.9f);
    press({});
}

TEST_F(Plugins09, KeyAppliesMinAfterMax)
{
    // Start 4 is first cut to max 3 and then raised to min 5, so with no key pressed the key
    // answers 5.
    compile("k:key(inc='A',dec='B',min=5,max=3,start=4);");
    press({});
    EXPECT_FLOAT_EQ(chain->plg_Get("k")->Plug(), 5);
}

TEST_F(Plugins09, PathLinearTypesAndScale)
{
    struct Case {
        const char* scene;
        float want;
    } cases[] = {
        // the list runs to the end of the parameters: y= comes last
        {"p:path(num=2,type=2,time=0,scale=2,org=1,y=3,7);", 7},
        {"p:path(num=2,type=2,time=1,scale=2,org=1,y=3,7);", 15},
        {"p:path(num=2,type=2,time=9,scale=2,org=1,y=3,7);", 15},    // held at the end
        {"p:path(num=2,type=3,time=2,y=3,7);", 3},                   // looped back
        {"p:path(num=3,type=2,time=1.5,y=0,10,30);", 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        compile(c.scene);
        testing::internal::CaptureStdout();
        PlugIn* path = chain->plg_Get("p");
        testing::internal::GetCapturedStdout();
        // With scale 2 and org 1, a point y becomes y × 2 + 1: time 0 gives 3 × 2 + 1 = 7, and
        // time 1 gives 7 × 2 + 1 = 15. With three points, time 1.5 lies halfway between 10 and 30,
        // giving 20.
        EXPECT_FLOAT_EQ(path->Plug(), c.want);
        delete chain;
        chain = nullptr;
    }
}

// The mixer of the scene, its inputs replaced by stand-ins.
static Mixer* mixer_On(Script* chain, PlugIn* tex, PlugIn* in, PlugIn* bump = nullptr)
{
    // Builds "m" with its trace thrown away, then replaces tex and in with the given plug-ins.
    // bump is replaced only when one is given; otherwise the one from the scene stays.
    testing::internal::CaptureStdout();
    Mixer* m = (Mixer*)chain->plg_Get("m");
    testing::internal::GetCapturedStdout();
    m->tex = tex;
    m->in = in;
    if (bump) m->bump = bump;
    return m;
}

TEST_F(Plugins09, MixerDarken)
{
    struct Case {
        int Int, tex, in, want;
    } cases[] = {
        {256, 255, 100, 0},
        {128, 100, 100, 50},
        {0, 200, 77, 77},
        {256, 100, 100, 0},       // exactly 0
        {255, 255, 255, 1},       // 255 * 255 >> 8 = 254
        {-256, 100, 200, 44},     // 200 + 100 = 300, low 8 bits
        {-1, 1, 10, 11},          // (1 * -1) >> 8 = -1, an arithmetic shift
    };
    // Each pixel of the 6 × 4 image is in minus (tex × Int) >> 8. For example, Int 128, tex 100
    // and in 100 give 100 − 50 = 50, and Int 0 leaves in unchanged.
    for (const Case& c : cases) {
        compile("m:mixer(op=17,int=" + std::to_string(c.Int) + ");");
        Drawn tex([&](int, int) { return c.tex; }), in([&](int, int) { return c.in; });
        Gfx* g = mixer_On(chain, &tex, &in)->Plug(6, 4);
        // The result is written into in's own image, not into a new one.
        EXPECT_EQ(g, in.img);
        for (int p = 0; p < 24; p++) ASSERT_EQ(g->pixels[p], c.want) << "Int " << c.Int << " tex " << c.tex;
        delete chain;
        chain = nullptr;
    }
}

TEST_F(Plugins09, MixerBumpWithAFlatBumpLightsEachPixelByTheTexture)
{
    compile("m:mixer(op=13,int=5);");
    // The texture changes from pixel to pixel while in is flat at 100 and the bump flat at 9. With
    // no slope, each pixel is in × tex >> 8: at x 2, y 3 tex is 101, and 100 × 101 >> 8 = 39.
    auto texf = [](int x, int y) { return (x * 40 + y * 7) & 255; };
    Drawn tex(texf), in([](int, int) { return 100; }), bump([](int, int) { return 9; });
    Gfx* g = mixer_On(chain, &tex, &in, &bump)->Plug(7, 5);
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 7; x++) {
            int sx = x < 1 ? 1 : x, sy = y < 1 ? 1 : y;   // column 0 and row 0 copy their neighbours
            EXPECT_EQ(g->pixels[y * 7 + x], 100 * texf(sx, sy) >> 8) << x << "," << y;
        }
}

TEST_F(Plugins09, MixerBlocksTakeTheAverageOfTheTexture)
{
    // tex 5 x 3:  0 10 20 30 40 / 50 60 70 80 90 / 100 110 120 130 140
    auto texf = [](int x, int y) { return 50 * y + 10 * x; };
    struct Case {
        const char* Int;
        std::vector<int> want;
    } cases[] = {
        // blocks of 2: (0+10+50+60)/4 = 30, (20+30+70+80)/4 = 50, (40+90)/2 = 65;
        // last row: (100+110)/2 = 105, (120+130)/2 = 125, 140
        {"2", {30, 30, 50, 50, 65, 30, 30, 50, 50, 65, 105, 105, 125, 125, 140}},
        // one block clipped to the image: the sum 1050 over 15 pixels = 70
        {"9", std::vector<int>(15, 70)},
        // below 1 counts as 1: a copy
        {"0", {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140}},
        {"-3", {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140}},
    };
    for (const Case& c : cases) {
        compile(std::string("m:mixer(op=14,int=") + c.Int + ");");
        Drawn tex(texf), in([](int, int) { return 1; });
        Gfx* g = mixer_On(chain, &tex, &in)->Plug(5, 3);
        // The expected pixels come only from the texture; in is 1 everywhere and appears in none
        // of them.
        EXPECT_EQ(std::vector<int>(g->pixels, g->pixels + 15), c.want) << "Int " << c.Int;
        delete chain;
        chain = nullptr;
    }
}

TEST_F(Plugins09, MixerUnknownOperations)
{
    // Each of these codes still builds a mixer; the program ends only at Plug, with code 1 and the
    // message.
    for (int op : {15, 16, 18, 19, 20, 22, -1}) {
        compile("m:mixer(op=" + std::to_string(op) + ");");
        Drawn tex([](int, int) { return 0; }), in([](int, int) { return 0; });
        Mixer* m = mixer_On(chain, &tex, &in);
        ExitCapture e = capture_Exit([&] { m->Plug(4, 4); });
        EXPECT_EQ(e.code, 1) << op;
        EXPECT_EQ(e.out, "\n\n-> Error: unknown operation request !\n") << op;
        delete chain;
        chain = nullptr;
    }
}

// The loop's input asks the loop back (the inner request) at the outer size.
TEST_F(Plugins09, LoopResamplesItsKeptImageOnAnInnerRequestOfAnotherSize)
{
    compile("l:loop(type=1);");
    testing::internal::CaptureStdout();
    Loop* loop = (Loop*)chain->plg_Get("l");
    testing::internal::GetCapturedStdout();
    Gfx* inner = nullptr;
    Drawn in([](int x, int y) { return x + y; });
    // The input's request calls the loop again, and inner records the image of that inner request.
    // The outer Plug must return that same image.
    in.onRequest = [&](int w, int h) { inner = loop->Plug(w, h); };
    loop->in = &in;

    EXPECT_EQ(loop->Plug(256, 256), inner);
    ASSERT_EQ(inner->width, 256);
    // Fills the kept 256 × 256 image with column XOR row. gfx_Resize then scales a copy to 320 ×
    // 240, the picture the next request must match.
    for (int p = 0; p < 256 * 256; p++) inner->pixels[p] = (unsigned char)((p % 256) ^ (p / 256));
    Gfx* before = gfx_Init(320, 240);
    gfx_Resize(inner, before);

    // The next outer request has another size. The inner request must then give the kept image
    // resampled exactly as gfx_Resize does, in the same Gfx.
    Gfx* out = loop->Plug(320, 240);
    ASSERT_EQ(inner->width, 320);
    ASSERT_EQ(inner->height, 240);
    EXPECT_EQ(0, memcmp(inner->pixels, before->pixels, 320 * 240)) << "the kept picture, resampled";
    EXPECT_EQ(out, inner);
    gfx_Done(before);
}

TEST_F(Plugins09, LoopWithoutInnerRequestKeepsAnImageOfTheRequestedSize)
{
    compile("l:loop(type=1);");
    testing::internal::CaptureStdout();
    Loop* loop = (Loop*)chain->plg_Get("l");
    testing::internal::GetCapturedStdout();
    Drawn in([](int x, int) { return x; });
    loop->in = &in;
    // With an input that never asks back, the loop still keeps a buffer of the requested size, 40
    // × 30.
    Gfx* g = loop->Plug(40, 30);
    ASSERT_NE(loop->buffer, nullptr);
    EXPECT_EQ(loop->buffer->width, 40);
    EXPECT_EQ(loop->buffer->height, 30);
    EXPECT_EQ(g->width, 40);
}

// The window's x moves on every ask; its inner request (made from inside
// win's chain at W x H) must cut the region at the same x that the outer
// request pastes at.
TEST_F(Plugins09, WindowInnerRequestSeesTheOuterPlacement)
{
    compile("w:window(y=2,w=8,h=4);");
    testing::internal::CaptureStdout();
    Window* win = (Window*)chain->plg_Get("w");
    testing::internal::GetCapturedStdout();
    // Answers gives 10, 20 and 30 in turn. Only two are asked for, so 30 goes unused.
    Answers x({10, 20, 30});
    Drawn in([](int x, int) { return x; });   // each column shows its own x
    std::vector<int> cutAt;
    Drawn inner([](int, int) { return 255; });
    // Since in shows each column's own x, pixel 0 of the window's image is the x at which the
    // region was cut.
    inner.onRequest = [&](int w, int h) { cutAt.push_back(win->Plug(w, h)->pixels[0]); };
    win->x = &x;
    win->in = &in;
    win->win = &inner;
    // Two outer frames of 64 × 16. The cuts must fall at 10 and 20, the x read by each outer
    // request.
    for (int frame = 0; frame < 2; frame++) win->Plug(64, 16);
    EXPECT_EQ(cutAt, (std::vector<int>{10, 20}));
    EXPECT_EQ(x.asked, 2u) << "x is asked once per outer request";
    EXPECT_EQ(win->HH, 4);
}

TEST_F(Plugins09, WindowHDefaultsTo240)
{
    compile("w:window;");
    testing::internal::CaptureStdout();
    Window* win = (Window*)chain->plg_Get("w");
    testing::internal::GetCapturedStdout();
    // Without w= and h=, the window's W and H are 320 and 240.
    EXPECT_FLOAT_EQ(plg_Value(win->H), 240);
    EXPECT_FLOAT_EQ(plg_Value(win->W), 320);
}

static clock_t fake_Clock()
{
    return 2500;
}

// The clock counts milliseconds: (2500 - 500) x 0.8 x 0.001 = 1.6 seconds.
TEST_F(Plugins09, OscilatorFunctionsOnTheMillisecondClock)
{
    // With t = 1.6, fce=4 gives phase + t × freq, so 1 + 1.6 × 2 = 4.2. fce=2 gives add plus or
    // minus amp by the sign of the sine: 1 + 3 = 4, or 1 − 3 = −2.
    const double t = 1.6, twoPi = 6.28318530718;
    struct Case {
        const char* params;
        double want;
    } cases[] = {
        {"fce=4,freq=2,phase=1", 1 + t * 2},
        {"fce=1,amp=3,add=1,freq=0.7,phase=0.25", 3 * sin(0.25 + twoPi * t * 0.7) + 1},
        {"fce=2,amp=3,add=1,freq=0.2", 4},            // sin(2 pi 0.32) > 0
        {"fce=2,amp=3,add=1,freq=0.4", -2},           // sin(2 pi 0.64) < 0
        {"fce=3,amp=1.5", 1},
        {"fce=3,amp=1.7", 0},
        {"fce=0,amp=2,freq=1,phase=5", 5 + 2 * (t - 1)},
        {"fce=4,time=3", 3},                            // a positive time= replaces the clock
    };
    // The clock, plg_Time and plg_Freq are set here and restored after the loop, so later tests
    // see the usual clock.
    clock_t (*kept)() = plg_Clock;
    plg_Clock = fake_Clock;
    plg_Time = 500;
    plg_Freq = 0.8;
    for (const Case& c : cases) {
        compile(std::string("o:oscilator(") + c.params + ");");
        testing::internal::CaptureStdout();
        PlugIn* o = chain->plg_Get("o");
        testing::internal::GetCapturedStdout();
        EXPECT_NEAR(o->Plug(), c.want, 2e-6) << c.params;
        delete chain;
        chain = nullptr;
    }
    plg_Clock = kept;
    plg_Time = 0;
    plg_Freq = 1;
}

TEST_F(Plugins09, OscilatorAsksFceFirst)
{
    compile("o:oscilator(fce=9);");
    testing::internal::CaptureStdout();
    auto* o = (Oscilator*)chain->plg_Get("o");
    testing::internal::GetCapturedStdout();
    std::string order;
    struct Logged : Value {
        std::string* log;
        char name;
        float v;
        Logged(std::string* l, char n, float v) : Value((PlugIn*)nullptr), log(l), name(n), v(v) {}
        using Value::Plug;
        // The comma operator appends the letter to the shared log and then returns v. The log
        // therefore records the order in which Plug asks for its parameters.
        float Plug() override { return *log += name, v; }
    } f(&order, 'f', 4), a(&order, 'a', 1), d(&order, 'd', 0), t(&order, 't', 1), q(&order, 'q', 1), p(&order, 'p', 0);
    // All six parameters are replaced. fce 4 is a function the oscillator knows, so this Plug
    // completes.
    o->fce = &f, o->amp = &a, o->add = &d, o->time = &t, o->freq = &q, o->phase = &p;
    o->Plug();
    EXPECT_EQ(order, "fadtqp");
    // fce is parsed again by the chain, which gives the scene's 9. With 9, Plug ends the program
    // with the unsupported-function message.
    o->fce = chain->plg_Parse(" fce=", 0);
    ExitCapture e = capture_Exit([&] { o->Plug(); });
    EXPECT_EQ(e.out, "\n\n-> Error: unsupported function !\n");
}
