// Shift: rows turned sideways and columns turned upwards by offsets reduced
// into the image, the halves split as the byte middle says, the odd column
// and the odd last row left alone, empty requests, one plug-in giving both
// images, and the trace line.
#include <gtest/gtest.h>

#include <vector>

#include "scene_fixture.h"
#include "shift.h"

namespace {

// A stream that answers every request with its own picture.
struct Picture : Stream {
    std::vector<unsigned char> pixels;
    Gfx g{};
    Picture(int w, int h, int base) : Stream(nullptr), pixels((size_t)w * h)
    {
        for (size_t i = 0; i < pixels.size(); i++) pixels[i] = (unsigned char)(base + i);
        g.w = w;
        g.h = h;
        g.pixels = pixels.data();
    }
    using Stream::Plug;
    Gfx* Plug(int, int) override { return &g; }
};

struct ShiftTest : SceneDir {
    Shift* shift = nullptr;
    Picture *in = nullptr, *tex = nullptr;
    // A Shift declared with `params`, its images replaced by pictures of
    // w x h: in's pixels count from 100, tex's from 0.
    void make(const std::string& params, int w, int h)
    {
        compile("s:shift(" + params + ");\n");
        testing::internal::CaptureStdout();
        shift = (Shift*)chain->plg_Get("s");
        trace = testing::internal::GetCapturedStdout();
        in = new Picture(w, h, 100);
        tex = new Picture(w, h, 0);
        pictures.emplace_back(in);
        pictures.emplace_back(tex);
        shift->in = in;
        shift->tex = tex;
    }
    std::string trace;
    std::vector<std::unique_ptr<Picture>> pictures;
};

}   // namespace

TEST_F(ShiftTest, TraceLineAndParametersFromTheScene)
{
    make("type=0,x1=1", 4, 4);
    EXPECT_EQ(trace, " \376 s:shift \n");
    EXPECT_EQ(shift->Plug(4, 4), &in->g) << "in's image is returned";
}

TEST_F(ShiftTest, RowsTurnLeftByTheReducedOffsetOfTheirHalf)
{
    const struct {
        const char* params;
        int upper, lower;   // offsets after reduction
    } cases[] = {
        {"x1=1,x2=3", 1, 3},
        {"x1=-1", 3, 0},     // right by 1
        {"x1=5,x2=-6", 1, 2},
        {"x1=2.9,x2=-0.5", 2, 0},
        {"x1=1,y1=2,y2=3,type=0", 1, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.params);
        make(c.params, 4, 4);
        shift->Plug(4, 4);
        for (int r = 0; r < 4; r++)
            for (int x = 0; x < 4; x++) {
                int o = r < 2 ? c.upper : c.lower;
                ASSERT_EQ(in->pixels[r * 4 + x], (x + o) % 4 + 4 * r) << x << "," << r;
            }
        delete chain;
        chain = nullptr;
    }
}

TEST_F(ShiftTest, HalvesSplitAtTheMiddleByte)
{
    // 3 x 3: 9 / 2 = 4, rows starting at bytes 0 and 3 are the upper half.
    make("x1=1,x2=2", 3, 3);
    shift->Plug(3, 3);
    const int offsets[] = {1, 1, 2};
    for (int r = 0; r < 3; r++)
        for (int x = 0; x < 3; x++) EXPECT_EQ(in->pixels[r * 3 + x], (x + offsets[r]) % 3 + 3 * r);
    delete chain;
    chain = nullptr;
    // 1 x 3: the upper half is row 0, the lower one row (3 / 2), the last row stays in's.
    make("x1=1,x2=1", 1, 3);
    shift->Plug(1, 3);
    EXPECT_EQ(in->pixels[0], 0);
    EXPECT_EQ(in->pixels[1], 1);
    EXPECT_EQ(in->pixels[2], 102);
}

TEST_F(ShiftTest, ColumnsTurnUpAndAnOddLastColumnStays)
{
    // 5 x 3, type 1: columns 0-1 up by y1, columns 2-3 up by y2, column 4 in's.
    const struct {
        const char* params;
        int left, right;
    } cases[] = {
        {"type=1,y1=1,y2=2", 1, 2},
        {"type=7,y1=3,y2=-1", 0, 2},   // y1 = h copies unturned
        {"type=-2,x1=1,x2=1", 0, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.params);
        make(c.params, 5, 3);
        shift->Plug(5, 3);
        for (int r = 0; r < 3; r++)
            for (int x = 0; x < 5; x++) {
                int want = x == 4 ? 100 + r * 5 + 4 : x + 5 * ((r + (x < 2 ? c.left : c.right)) % 3);
                ASSERT_EQ(in->pixels[r * 5 + x], want) << x << "," << r;
            }
        delete chain;
        chain = nullptr;
    }
}

TEST_F(ShiftTest, OffsetsAreAskedAtEveryRequest)
{
    make("x1=1", 4, 2);
    shift->Plug(4, 2);
    EXPECT_EQ(in->pixels[0], 1);
    ((Constant*)shift->x1)->k = 2;
    shift->Plug(4, 2);
    EXPECT_EQ(in->pixels[0], 2);
}

TEST_F(ShiftTest, EmptyRequestReturnsInUntouched)
{
    for (auto wh : {std::pair(0, 4), std::pair(4, 0), std::pair(0, 0)}) {
        make("x1=1,y1=1", wh.first, wh.second);
        EXPECT_EQ(shift->Plug(wh.first, wh.second), &in->g);
        for (size_t i = 0; i < in->pixels.size(); i++) EXPECT_EQ(in->pixels[i], 100 + i);
        delete chain;
        chain = nullptr;
    }
}

TEST_F(ShiftTest, OnePluginForBothImagesTurnsThePictureAsItWas)
{
    for (const char* params : {"x1=1,x2=3", "type=1,y1=1,y2=2"}) {
        SCOPED_TRACE(params);
        make(params, 4, 4);
        shift->tex = in;
        shift->Plug(4, 4);
        for (int r = 0; r < 4; r++)
            for (int x = 0; x < 4; x++) {
                bool rows = params[0] == 'x';
                int sx = rows ? (x + (r < 2 ? 1 : 3)) % 4 : x;
                int sr = rows ? r : (r + (x < 2 ? 1 : 2)) % 4;
                ASSERT_EQ(in->pixels[r * 4 + x], 100 + sx + 4 * sr) << x << "," << r;
            }
        delete chain;
        chain = nullptr;
    }
}
