// Zoomer: where texels land for the plain copy, zooms and the quarter turn,
// the order of requests, and values whose products wrap.
#include <gtest/gtest.h>

#include "compositing_fixture.h"
#include "zoomer.h"

using ZoomerTest = Compositing;

static int floor_Div(long long a, long long b)
{
    return (int)(a >= 0 ? a / b : -((-a + b - 1) / b));
}

static int texel(int index)
{
    return noise(7, index & 255, index >> 8);
}

TEST_F(ZoomerTest, WhereTexelsLand)
{
    struct Case {
        const char* params;
        // the texture index drawn at pixel (x, y) of a w x h image
        int (*index)(int x, int y, int w, int h);
        const char* behaviour;
    } cases[] = {
        {"", [](int x, int y, int w, int h) { return (x - (w / 2 - 1) + 256 * (y - h / 2)) & 65535; },
         "1:1 copy, texel (0, 0) at (w/2 - 1, h/2), repeating every 256 pixels (a column left of 0 borrows a row)"},
        {"x=10,y=20",
         [](int x, int y, int w, int h) { return (x - (w / 2 - 1) + 10 + 256 * (y - h / 2 + 20)) & 65535; },
         "x= and y= choose the texel at the centre"},
        {"scale=512", [](int x, int y, int w, int h) { return (2 * (x + 1) - w + 256 * (2 * y - h)) & 65535; },
         "scale 512 shows every second texel"},
        {"scale=128",
         [](int x, int y, int w, int h) {
             return (floor_Div(128LL * (x + 1) - 64LL * w, 256) + 256 * floor_Div(128LL * y - 64LL * h, 256)) & 65535;
         },
         "scale 128 spreads every texel over two pixels"},
        {"rot=64",
         [](int x, int y, int w, int h) {
             // steps (0, 255) along a row and (-255, 0) from row to row
             long long u = 255LL * h / 2 - 255LL * y, v = -(255LL * w / 2) + 255LL * (x + 1);
             return (int)((floor_Div(u, 256) + (floor_Div(v, 256) * 256)) & 65535);
         },
         "a quarter turn"},
    };
    const int w = 300, h = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behaviour);
        Zoomer* z = build<Zoomer>(std::string("z=zoomer(") + c.params + ");\n", "z");
        fill(z->tex, 256, 256, [](int x, int y) { return noise(7, x, y); });
        Gfx* I = plg_Stream(z->in, w, h);
        ASSERT_EQ(plg_Stream(z, w, h), I);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) ASSERT_EQ(I->pixels[y * w + x], texel(c.index(x, y, w, h))) << x << "," << y;
        delete chain;
        chain = nullptr;
    }
}

// Quarter, half and three-quarter turns at scale 256 step by 255 (256 times
// the sine or cosine of the angle rounded to float truncates to 255). With an
// odd width and height each of the start's halvings, U0 = -(du w) / 2 -
// (ru h) / 2 and V0 = -(dv w) / 2 - (rv h) / 2, meets an odd negative product
// in one of these turns, and truncates it toward zero. At scale 300 the steps
// are 255 x 300 / 256 = 298.8, and the arithmetic shift makes 298 of a
// positive one and -299 of a negative one.
TEST_F(ZoomerTest, QuarterTurnsHalveTowardZeroAndShiftTowardMinusInfinity)
{
    struct Case {
        const char *scale, *rot;   // scale: empty for the default of 256
        long long du, dv, ru, rv;
    } cases[] = {
        {"", "64", 0, 255, -255, 0},     // the default scale; ru h
        {"", "128", -255, 0, 0, -255},   // du w and rv h
        {"", "192", 0, -255, 255, 0},    // dv w
        {"scale=300,", "64", 0, 298, -299, 0},
        {"scale=300,", "128", -299, 0, 0, -299},
        {"scale=300,", "192", 0, -299, 298, 0},
    };
    const int w = 301, h = 259;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scale) + "rot=" + c.rot);
        Zoomer* z = build<Zoomer>(std::string("z=zoomer(") + c.scale + "rot=" + c.rot + ");\n", "z");
        fill(z->tex, 256, 256, [](int x, int y) { return noise(7, x, y); });
        Gfx* I = plg_Stream(z, w, h);
        const long long u0 = -(c.du * w) / 2 - (c.ru * h) / 2, v0 = -(c.dv * w) / 2 - (c.rv * h) / 2;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                long long u = u0 + y * c.ru + (x + 1) * c.du, v = v0 + y * c.rv + (x + 1) * c.dv;
                int index = (floor_Div(u, 256) + floor_Div(v, 256) * 256) & 65535;
                ASSERT_EQ(I->pixels[y * w + x], texel(index)) << x << "," << y;
            }
        delete chain;
        chain = nullptr;
    }
}

TEST_F(ZoomerTest, RequestOrder)
{
    Zoomer* z = build<Zoomer>("z=zoomer();\n", "z");
    ProbeStream in("in"), tex("tex");
    ProbeValue x("x", 0), y("y", 0), scale("scale", 256), rot("rot", 0);
    z->in = &in;
    z->tex = &tex;
    z->x = &x;
    z->y = &y;
    z->scale = &scale;
    z->rot = &rot;
    request_log.clear();
    plg_Stream(z, 4, 4);
    EXPECT_EQ(request_log, "tex in rot x y scale ");
    EXPECT_EQ(plg_Stream(&tex.layer, 256, 256)->width, 256);
}

TEST_F(ZoomerTest, ValuesWhoseProductsWrapStillDrawTheWholeImage)
{
    // rot=1e39 is past the float range: an angle without a sine
    for (const char* params :
         {"x=9e6,y=-9e6,scale=3e7", "scale=-1e12,rot=1e9", "scale=2147483520,rot=7", "rot=1e39", "rot=-1e39,scale=3"}) {
        SCOPED_TRACE(params);
        Zoomer* z = build<Zoomer>(std::string("z=zoomer(") + params + ");\n", "z");
        fill(z->tex, 256, 256, [](int, int) { return 5; });
        Gfx* I = fill(z->in, 33, 17, [](int, int) { return 0; });
        ASSERT_EQ(plg_Stream(z, 33, 17), I);
        for (int p = 0; p < 33 * 17; p++) ASSERT_EQ(I->pixels[p], 5);
        delete chain;
        chain = nullptr;
    }
}
