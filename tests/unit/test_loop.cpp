// Loop: the buffer answering feedback requests, the busy and idle states
// across frames, storing an image of another size, and a whole feedback graph
// run for several frames through the test driver.
#include <gtest/gtest.h>

#include "compositing_fixture.h"
#include "loop.h"
#include "mixer.h"
#include "subprocess.h"

using LoopTest = Compositing;

TEST_F(LoopTest, SumAccumulatesThroughAMixerCycle)
{
    Loop* l = build<Loop>("l=loop(in=m);\nm=mixer(in=l,tex=t,op=3,int=256);\nt=mixer(op=0);\n", "l");
    fill(dynamic_cast<Mixer*>(chain->plg_Get("t"))->in, 8, 4, [](int x, int) { return 10 + x; });
    for (int frame = 1; frame <= 3; frame++) {
        SCOPED_TRACE(frame);
        Gfx* g = plg_Stream(l, 8, 4);
        ASSERT_EQ(g, l->buffer);
        EXPECT_FALSE(l->busy);
        for (int p = 0; p < 32; p++) ASSERT_EQ(g->pixels[p], frame * (10 + p % 8));
    }
}

TEST_F(LoopTest, WithoutFeedbackEveryOtherFrameAnswersFromTheBuffer)
{
    Loop* l = build<Loop>("l=loop();\n", "l");
    ProbeStream in("in");
    l->in = &in;
    fill(&in.layer, 6, 4, [](int, int) { return 99; });
    request_log.clear();
    Gfx* first = plg_Stream(l, 6, 4);
    EXPECT_EQ(request_log, "in ");
    EXPECT_TRUE(l->busy);
    ASSERT_EQ(first, l->buffer);   // made at the request's size; the image of in is not copied
    EXPECT_EQ(first->width, 6);
    EXPECT_EQ(first->pixels[0], 0);
    EXPECT_EQ(plg_Stream(l, 6, 4), first);
    EXPECT_EQ(request_log, "in ");
    EXPECT_FALSE(l->busy);
    plg_Stream(l, 6, 4);
    EXPECT_EQ(request_log, "in in ");
}

TEST_F(LoopTest, ImageOfAnotherSizeIsStoredByType)
{
    auto pattern = [](int x, int y) { return (x * 7 + y * 3) & 255; };
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        Loop* l = build<Loop>("l=loop(type=" + std::to_string(type) + ");\n", "l");
        ProbeStream in("in");
        l->in = &in;
        l->buffer = l->buffers.take(320, 200, nullptr);
        Gfx* img = fill(&in.layer, 256, 256, pattern);
        request_log.clear();
        EXPECT_EQ(plg_Stream(l, 256, 256), img);
        EXPECT_EQ(request_log, "in ");
        Gfx* b = l->buffer;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) {
                int expect = type == 0 ? (x >= 32 && x < 288 ? pattern(x - 32, y + 28) : 0)
                                       : pattern(x * 256 / 320, y * 256 / 200);
                ASSERT_EQ(b->pixels[y * 320 + x], expect) << x << "," << y;
            }
        delete chain;
        chain = nullptr;
    }
}

// Only an image of the buffer's width and height counts as the same size:
// one that matches in one of them is stored centred into the 8 x 4 buffer
// like any other, and returned. An odd difference of a larger image halves
// toward zero: (4 - 7) / 2 and (8 - 11) / 2 are -1, not -2.
TEST_F(LoopTest, ImageMatchingTheBufferInOneSideIsStored)
{
    struct Case {
        int w, h;
        int dx, dy;   // (buffer size - image size) / 2
    } cases[] = {{8, 6, 0, -1}, {6, 4, 1, 0}, {8, 7, 0, -1}, {11, 4, -1, 0}};
    auto pattern = [](int x, int y) { return 10 * y + x + 1; };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        Loop* l = build<Loop>("l=loop();\n", "l");
        ProbeStream in("in");
        l->in = &in;
        l->buffer = l->buffers.take(8, 4, nullptr);
        Gfx* img = fill(&in.layer, c.w, c.h, pattern);
        EXPECT_EQ(plg_Stream(l, c.w, c.h), img);
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 8; x++) {
                int sx = x - c.dx, sy = y - c.dy;
                int expect = sx >= 0 && sx < c.w && sy >= 0 && sy < c.h ? pattern(sx, sy) : 0;
                ASSERT_EQ(l->buffer->pixels[y * 8 + x], expect) << x << "," << y;
            }
        delete chain;
        chain = nullptr;
    }
}

TEST_F(LoopTest, FeedbackRequestOfAnotherSizeGetsTheBufferRescaled)
{
    Loop* l = build<Loop>("l=loop();\n", "l");
    l->buffer = l->buffers.take(4, 4, nullptr);
    for (int p = 0; p < 16; p++) l->buffer->pixels[p] = (unsigned char)p;
    l->busy = true;
    Gfx* g = plg_Stream(l, 8, 6);
    ASSERT_EQ(g, l->buffer);
    ASSERT_EQ(g->width, 8);
    ASSERT_EQ(g->height, 6);
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 8; x++) ASSERT_EQ(g->pixels[y * 8 + x], (y * 4 / 6) * 4 + x / 2);
}

TEST(LoopGraph, FatalRequests)
{
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"s\nl=loop(in=z,type=2);\nz=zoomer(tex=l);\n}\n", "-> Error: unknown looping type !"},
        {"s\nl=loop(in=m);\nm=mixer(in=l,tex=l,op=3);\n}\n",
         "-> Error: requests nest without end: a cycle needs a loop or window !"},
        // A window asking its feedback at a size the scene sets: the loop's
        // buffer would be rescaled into 22M pixels every frame.
        {"s\nl=loop(in=m,type=1);\nm=window(win=l,x=2,w=4,h=5555555);\n}\n",
         "-> Error: gfx_Init(): image 4x5555555 too large: at most 16777216 pixels !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        RunResult r = run_Plg(c.script, {"s", "l", "8", "8", "2"});
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
}

// A loop accumulating a constant through a mixer, with a window over it that
// inverts what it covers: the sums follow from 63 added per frame, saturating
// at 255, and the 4 x 4 window region alternating between 192 and 0.
TEST(LoopGraph, FeedbackCycleOverSeveralFrames)
{
    const char* script =
        "s\n"
        "out=window(in=l,win=z,x=2,y=2,w=4,h=4);\n"
        "z=mixer(in=out,op=12);\n"
        "l=loop(in=m);\n"
        "m=mixer(in=l,tex=c,op=3,int=64);\n"
        "c=mixer(op=12,in=k);\n"
        "k=mixer(op=7);\n"
        "}\n";
    RunResult r = run_Plg(script, {"s", "out", "16", "8", "5"});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(r.out,
              "frame 0: 16x8 sum=10128\nframe 1: 16x8 sum=14112\nframe 2: 16x8 sum=24240\n"
              "frame 3: 16x8 sum=28224\nframe 4: 16x8 sum=31632\ndone\n");
}

// Zoom feedback with mirrors in the cycle: under the sanitizer build this
// checks that every image keeps to its size and nothing is read out of place.
TEST(LoopGraph, ZoomAndMirrorFeedbackRunsClean)
{
    const char* script =
        "s\n"
        "l=loop(in=m,type=1);\n"
        "m=mixer(in=r,tex=z,op=4,int=200);\n"
        "z=zoomer(tex=l,rot=3,scale=300,x=5);\n"
        "r=mirror(tex=n,level=2);\n"
        "n=mixer(op=12);\n"
        "}\n";
    RunResult r = run_Plg(script, {"s", "l", "37", "23", "6"});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    for (int f = 0; f < 6; f++)
        EXPECT_NE(r.out.find("frame " + std::to_string(f) + ": 37x23 sum="), std::string::npos) << r.out;
}
