// Window: pasting, the order of requests, feedback requests from the graphs
// of " win=" and " in=", sizes below 1, and endless nesting.
#include <gtest/gtest.h>

#include "compositing_fixture.h"
#include "mixer.h"
#include "subprocess.h"
#include "window.h"

using WindowTest = Compositing;

TEST_F(WindowTest, DefaultWindowPastes320By200AtTheOrigin)
{
    Window* wnd = build<Window>("w=window();\n", "w");
    Gfx* bg = fill(wnd->in, 400, 300, [](int, int) { return 1; });
    fill(wnd->win, 320, 200, [](int, int) { return 2; });
    ASSERT_EQ(plg_Stream(wnd, 400, 300), bg);
    for (int y = 0; y < 300; y++)
        for (int x = 0; x < 400; x++) ASSERT_EQ(bg->pixels[y * 400 + x], x < 320 && y < 200 ? 2 : 1) << x << "," << y;
}

TEST_F(WindowTest, RequestOrderAndSizesBelowOne)
{
    struct Case {
        float W, H;
        const char* order;
    } cases[] = {{3, 2, "x y W H in win "}, {0, 2, "x y W H in "}, {3, -5, "x y W H in "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        Window* wnd = build<Window>("w=window();\n", "w");
        ProbeStream in("in"), win("win");
        ProbeValue x("x", 1), y("y", 1), W("W", c.W), H("H", c.H);
        wnd->in = &in;
        wnd->win = &win;
        wnd->x = &x;
        wnd->y = &y;
        wnd->W = &W;
        wnd->H = &H;
        fill(&in.layer, 6, 5, [](int, int) { return 7; });
        if (c.W >= 1 && c.H >= 1) fill(&win.layer, (int)c.W, (int)c.H, [](int, int) { return 9; });
        request_log.clear();
        Gfx* g = plg_Stream(wnd, 6, 5);
        EXPECT_EQ(request_log, c.order);
        int pasted = 0;
        for (int p = 0; p < 30; p++) pasted += g->pixels[p] == 9;
        EXPECT_EQ(pasted, c.W >= 1 && c.H >= 1 ? (int)(c.W * c.H) : 0);
        delete chain;
        chain = nullptr;
    }
}

TEST_F(WindowTest, FeedbackFromTheWindowGraphSeesTheRegionUnderTheWindow)
{
    // The window's content inverts what lies under it, clipped at the right edge.
    Window* wnd = build<Window>("w=window(in=b,win=z,x=7,y=2,w=4,h=3);\nz=mixer(in=w,op=12);\nb=mixer(op=0);\n", "w");
    auto pattern = [](int x, int y) { return x * 16 + y; };
    Gfx* bg = fill(dynamic_cast<Mixer*>(chain->plg_Get("b"))->in, 9, 6, pattern);
    ASSERT_EQ(plg_Stream(wnd, 9, 6), bg);
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 9; x++) {
            bool under = x >= 7 && y >= 2 && y < 5;
            ASSERT_EQ(bg->pixels[y * 9 + x], under ? 255 - pattern(x, y) : pattern(x, y)) << x << "," << y;
        }
    ASSERT_NE(wnd->cutout, nullptr);
    EXPECT_EQ(wnd->cutout->width, 4);
    EXPECT_EQ(wnd->cutout->height, 3);
}

TEST_F(WindowTest, CutoutFollowsTheWindowSize)
{
    Window* wnd = build<Window>("w=window(in=b,win=z,x=1,y=1,h=2);\nz=mixer(in=w,op=12);\nb=mixer(op=0);\n", "w");
    ProbeValue W("W", 3);
    wnd->W = &W;
    plg_Stream(wnd, 8, 8);
    EXPECT_EQ(wnd->cutout->width, 3);
    W.v = 5;
    plg_Stream(wnd, 8, 8);
    EXPECT_EQ(wnd->cutout->width, 5);
    EXPECT_EQ(wnd->cutout->height, 2);
}

// Feedback from the graph of " in=" reads the image the previous request
// returned, with what a later plug-in (here o, inverting) drew into it.
TEST_F(WindowTest, FeedbackFromTheBackgroundGraphSeesWhatLaterPlugInsDrew)
{
    Window* wnd = build<Window>(
        "o=mixer(in=w,op=12);\nw=window(in=m,win=v,x=4,w=8,h=8);\nm=mixer(in=b,tex=w);\nb=mixer(op=0);\nv=mixer(op=0);\n", "w");
    PlugIn* o = chain->plg_Get("o");
    Mixer* m = dynamic_cast<Mixer*>(chain->plg_Get("m"));
    ProbeValue op("op", 0);
    m->op = &op;
    fill(dynamic_cast<Mixer*>(chain->plg_Get("b"))->in, 8, 8, [](int x, int) { return x * 10; });
    fill(dynamic_cast<Mixer*>(chain->plg_Get("v"))->in, 8, 8, [](int, int) { return 200; });
    // Row: 0 10 20 30, then the window's 200 from column 4; o inverts it to
    // 255 245 235 225 55 55 55 55 after the window returned.
    plg_Stream(o, 8, 8);
    op.v = 2;   // now m copies the window's feedback into its image
    Gfx* g = plg_Stream(o, 8, 8);
    // The cutout takes columns 4-7 of the inverted row (55); its columns 4-7
    // lie outside the background and stay 0. m copies it, the window pastes
    // 200 from column 4 and o inverts again.
    const int cut[8] = {55, 55, 55, 55, 0, 0, 0, 0}, out[8] = {200, 200, 200, 200, 55, 55, 55, 55};
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
            ASSERT_EQ(wnd->cutout->pixels[y * 8 + x], cut[x]) << x << "," << y;
            ASSERT_EQ(g->pixels[y * 8 + x], out[x]) << x << "," << y;
        }
}

// A request that reaches the window while it pulls " in=" at a size other
// than its own W x H is no feedback request, even with a background from the
// frame before: it evaluates the window again, nested. Here the loop's
// feedback buffer (black) is the background both times, and the 8 x 4 window
// of 7s covers its top half.
TEST_F(WindowTest, RequestOfAnotherHeightWhileBusyIsNested)
{
    Window* wnd = build<Window>("w=window(in=l,win=v,w=8,h=4);\nl=loop(in=w);\nv=mixer(op=0);\n", "w");
    fill(dynamic_cast<Mixer*>(chain->plg_Get("v"))->in, 8, 4, [](int, int) { return 7; });
    for (int frame = 0; frame < 2; frame++) {
        SCOPED_TRACE(frame);
        Gfx* g = plg_Stream(wnd, 8, 8);
        ASSERT_EQ(g->height, 8);
        for (int p = 0; p < 64; p++) ASSERT_EQ(g->pixels[p], p < 32 ? 7 : 0) << "pixel " << p;
    }
}

TEST(WindowGraph, EndlessNestingEndsWithAClearError)
{
    RunResult r = run_Plg("s\nw=window(in=w);\n}\n", {"s", "w", "8", "8"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("-> Error: requests nest without end: a cycle needs a loop or window !"), std::string::npos)
        << r.out;
}
