// The scene rasteriser: frustum in object space, projection, edge rows and
// the 16-pixel perspective spans with transparency and shade.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "raster09.h"

namespace {

const int W = 640, H = 480;

// By default camera space = object space (camera-to-object identity); the
// screen matrix scales x and y by 576 = 640 * 0.9, so a point (x, y, 576)
// lands on (320 - x, 240 + y). A rig for a turned object takes its
// camera-to-object matrix and the object-to-screen matrix that undoes it.
struct Rig {
    std::vector<unsigned char> frame = std::vector<unsigned char>(W * H, 7);
    std::vector<unsigned char> texture = std::vector<unsigned char>(256 * 256);
    Matrix screen{}, camera{};
    ClipPlane planes[4];
    RasterVertex v[4] = {};
    RasterCell c[4];
    Rig()
    {
        init_Matrix(&camera);
        init_Matrix(&screen);
        screen[0] = screen[5] = 576;
        setup();
    }
    Rig(const Matrix& cameraToObject, const Matrix& objectToScreen) : screen(objectToScreen), camera(cameraToObject)
    {
        setup();
    }
    void setup()
    {
        raster09::raster_Init(W, H, frame.data());
        raster09::raster_SetFOV(0.9f, 0.9f);
        raster09::raster_Update(&camera, planes);
        raster09::raster_SetObject(&screen, planes);
        for (int s = 0; s < 256; s++)
            for (int t = 0; t < 256; t++) texture[t * 256 + s] = (unsigned char)s;   // texel = its column
    }
    // A ring of n vertices at screen (sx, sy) and camera depth z (x scaled so
    // that the projection lands on sx), with texture u given in texels; each
    // camera-space point p goes into object space as p x camera.
    RasterCell* ring(int n, const float (*p)[4])
    {
        const Matrix& m = camera;
        for (int i = 0; i < n; i++) {
            float z = p[i][2], x = (320 - p[i][0]) * z / 576, y = (p[i][1] - 240) * z / 576;
            v[i] = {};
            v[i].x = x * m[0] + y * m[4] + z * m[8] + m[12];
            v[i].y = x * m[1] + y * m[5] + z * m[9] + m[13];
            v[i].z = x * m[2] + y * m[6] + z * m[10] + m[14];
            v[i].u = p[i][3] / 255;
            c[i] = {&v[i], i + 1 < n ? &c[i + 1] : nullptr};
        }
        return &c[0];
    }
    unsigned char at(int x, int y) const { return frame[y * W + x]; }
};

TEST(Raster09, CameraPointOnAxisLandsOnTheCentre)
{
    Rig r;
    float tri[3][4] = {{320, 240, 576, 0}, {330, 240, 576, 0}, {320, 250, 576, 0}};
    RasterCell* ring = raster09::raster_Visibility(r.ring(3, tri));
    ASSERT_TRUE(ring);
    EXPECT_FLOAT_EQ(ring->vertex->sx, 320);
    EXPECT_FLOAT_EQ(ring->vertex->sy, 240);
    // The Part's example literally: camera (0, 0, 1).
    RasterVertex v{};
    v.z = 1;
    r.v[0] = v;
    r.v[1] = v, r.v[1].x = 0.01f;
    r.v[2] = v, r.v[2].y = 0.01f;
    for (int i = 0; i < 3; i++) r.c[i] = {&r.v[i], i < 2 ? &r.c[i + 1] : nullptr};
    ring = raster09::raster_Visibility(&r.c[0]);
    ASSERT_TRUE(ring);
    EXPECT_FLOAT_EQ(ring->vertex->sx, 320);
    EXPECT_FLOAT_EQ(ring->vertex->sy, 240);
    EXPECT_LT(ring->next->vertex->sx, 320);   // camera x grows to the left on screen
    EXPECT_GT(ring->next->next->vertex->sy, 240);   // camera y grows downward
}

// A triangle larger than the screen is cut by all four planes, each through
// the eye: the cut corners land on 0.1 <= sx <= 638.9 and 0.1 <= sy <= 478.9,
// the frame less the planes' offsets. The same with the object turned a
// quarter about y and moved: the planes are carried into its space.
TEST(Raster09, FrustumCutsAtTheScreenBoundsInObjectSpace)
{
    // Camera to object: x -> -z, y -> y, z -> x, eye at (5, -2, 3); the
    // screen matrix is its inverse, x and y columns scaled by 576.
    Matrix turned = {{0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 5, -2, 3, 1}};
    Matrix turnedScreen = {{0, 0, 1, 0, 0, 576, 0, 0, -576, 0, 0, 0, 3 * 576, 2 * 576, -5, 1}};
    Rig plain, moved(turned, turnedScreen);
    for (Rig* r : {&plain, &moved}) {
        raster09::raster_SetObject(&r->screen, r->planes);   // the rig made last is the one selected
        float tri[3][4] = {{-100, -100, 576, 0}, {900, -100, 576, 0}, {300, 900, 576, 0}};
        RasterCell* ring = raster09::raster_Visibility(r->ring(3, tri));
        ASSERT_TRUE(ring);
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (RasterCell* c = ring; c; c = c->next) {
            x0 = std::min(x0, c->vertex->sx), x1 = std::max(x1, c->vertex->sx);
            y0 = std::min(y0, c->vertex->sy), y1 = std::max(y1, c->vertex->sy);
        }
        const char* name = r == &plain ? "plain" : "turned";
        EXPECT_NEAR(x0, 0.1f, 2e-3f) << name;
        EXPECT_NEAR(x1, 640 - 1.1f, 2e-3f) << name;
        EXPECT_NEAR(y0, 0.1f, 2e-3f) << name;
        EXPECT_NEAR(y1, 480 - 1.1f, 2e-3f) << name;
    }
}

TEST(Raster09, PolygonBehindOnePlaneDrawsNothing)
{
    Rig r;
    float tri[3][4] = {{-50, 100, 576, 10}, {-10, 100, 576, 10}, {-30, 150, 576, 10}};   // left of the screen
    std::vector<unsigned char> before = r.frame;
    EXPECT_EQ(raster09::raster_TexturePolygon(r.ring(3, tri), r.texture.data(), 0), 0);
    EXPECT_EQ(r.frame, before);
    float behind[3][4] = {{300, 200, -576, 10}, {340, 200, -576, 10}, {320, 260, -576, 10}};
    EXPECT_EQ(raster09::raster_TexturePolygon(r.ring(3, behind), r.texture.data(), 0), 0);
    EXPECT_EQ(r.frame, before);
}

TEST(Raster09, CollinearCornersHaveNoArea)
{
    Rig r;
    float tri[3][4] = {{100, 100, 576, 0}, {200, 200, 576, 0}, {300, 300, 576, 0}};
    RasterCell* ring = raster09::raster_Visibility(r.ring(3, tri));
    ASSERT_TRUE(ring);
    EXPECT_EQ(raster09::raster_TextureInit(ring), 0);
    EXPECT_EQ(raster09::raster_TexturePolygon(r.ring(3, tri), r.texture.data(), 0), 0);
}

// A face-on quad from sx = 100.5 to 100.5 + n over rows 11 and 12: each row
// draws columns 101 .. 100 + n. u = sx - 100 texels, so pixel x shows
// texel x - 100 (sampled at the pixel's left edge).
TEST(Raster09, SpansOf16And17Pixels)
{
    for (int n : {16, 17}) {
        Rig r;
        float x1 = 100.5f + n;
        float quad[4][4] = {{100.5f, 10.5f, 576, 0.5f}, {x1, 10.5f, 576, x1 - 100}, {x1, 12.5f, 576, x1 - 100},
                            {100.5f, 12.5f, 576, 0.5f}};
        ASSERT_EQ(raster09::raster_TexturePolygon(r.ring(4, quad), r.texture.data(), 0), 1);
        for (int y : {11, 12}) {
            EXPECT_EQ(r.at(100, y), 7) << n;
            for (int x = 101; x <= 100 + n; x++) EXPECT_EQ(r.at(x, y), x - 100) << n << " " << x;
            EXPECT_EQ(r.at(101 + n, y), 7) << n;
        }
        EXPECT_EQ(r.at(110, 10), 7);
        EXPECT_EQ(r.at(110, 13), 7);
    }
}

// A triangle with its top at (150.6, 10.25) and slanted sides, -1 and +2
// pixels per row, down to row 50.25: rows 11 .. 50. Each edge starts at row
// 11 moved 0.75 rows down its slope, so on row y the left edge is at
// 150.6 - (y - 10.25) and the right one at 150.6 + 2 (y - 10.25); a row
// draws the columns after the left edge's up to the right edge's.
TEST(Raster09, EdgesArePreSteppedToTheirFirstRow)
{
    Rig r;
    std::fill(r.texture.begin(), r.texture.end(), 9);
    float tri[3][4] = {{150.6f, 10.25f, 576, 0}, {230.6f, 50.25f, 576, 0}, {110.6f, 50.25f, 576, 0}};
    ASSERT_EQ(raster09::raster_TexturePolygon(r.ring(3, tri), r.texture.data(), 0), 1);
    for (int y = 11; y <= 50; y++) {
        int left = (int)std::floor(150.6 - (y - 10.25)) + 1, right = (int)std::floor(150.6 + 2 * (y - 10.25));
        EXPECT_EQ(r.at(left - 1, y), 7) << y;
        EXPECT_EQ(r.at(left, y), 9) << y;
        EXPECT_EQ(r.at(right, y), 9) << y;
        EXPECT_EQ(r.at(right + 1, y), 7) << y;
    }
    for (int x = 100; x < 240; x++) {
        EXPECT_EQ(r.at(x, 10), 7) << x;
        EXPECT_EQ(r.at(x, 51), 7) << x;
    }
}

// A quad receding in depth: at the start of every 16-pixel run the texel is
// the exact perspective one, u/Z over 1/Z interpolated linearly on screen.
TEST(Raster09, PerspectiveIsExactAtRunBoundaries)
{
    Rig r;
    float quad[4][4] = {{100.5f, 50.5f, 400, 0}, {300.5f, 50.5f, 1600, 255}, {300.5f, 51.5f, 1600, 255},
                        {100.5f, 51.5f, 400, 0}};
    ASSERT_EQ(raster09::raster_TexturePolygon(r.ring(4, quad), r.texture.data(), 0), 1);
    for (int x = 101; x <= 300; x += 16) {
        double t = (x - 100.5) / 200.0;                        // screen fraction
        double w = (1 - t) / 400 + t / 1600, uw = t * 255 / 1600;
        int texel = (int)std::floor(uw / w + 1e-9);
        EXPECT_NEAR(r.at(x, 51), texel ? texel : 7, 0.5) << x;
    }
}

// A receding span of 24 pixels: a full run, then a run of 8 that steps
// linearly from the exact perspective texel at its first pixel (117) to the
// exact one 8 pixels on. Exact: u / z over 1 / z, both linear on screen.
TEST(Raster09, ShortLastRunEndsOnTheExactTexel)
{
    Rig r;
    const float z0 = 400, z1 = 1600;
    float quad[4][4] = {{100.5f, 50.5f, z0, 0}, {124.5f, 50.5f, z1, 255}, {124.5f, 51.5f, z1, 255},
                        {100.5f, 51.5f, z0, 0}};
    ASSERT_EQ(raster09::raster_TexturePolygon(r.ring(4, quad), r.texture.data(), 0), 1);
    auto exact = [&](double x) {
        double t = (x - 100.5) / 24;
        return t * 255 / z1 / ((1 - t) / z0 + t / z1);
    };
    double first = exact(117), last = exact(125);
    for (int j = 0; j < 8; j++) {
        int texel = (int)std::floor(first + j * (last - first) / 8);
        EXPECT_EQ(r.at(117 + j, 51), texel) << j;
    }
    EXPECT_EQ(r.at(125, 51), 7);
}

TEST(Raster09, TexelZeroIsTransparentAndShadeDarkens)
{
    struct Case {
        int texel, shade, expect;
    } cases[] = {
        {0, 0, 7},      // transparent
        {0, 255, 7},
        {200, 0, 200},  // copied
        {200, 255, 0},
        {200, 50, 150},
        {30, 50, 0},    // clamped at 0
        {200, 256 + 50, 150},   // only the low byte of the shade counts
    };
    for (const Case& c : cases) {
        Rig r;
        std::fill(r.texture.begin(), r.texture.end(), (unsigned char)c.texel);
        float tri[3][4] = {{200.5f, 100.5f, 576, 0}, {260.5f, 100.5f, 576, 0}, {200.5f, 160.5f, 576, 0}};
        raster09::raster_TexturePolygon(r.ring(3, tri), r.texture.data(), c.shade);
        EXPECT_EQ(r.at(210, 110), c.expect) << c.texel << " " << c.shade;
    }
}

TEST(Raster09, RoundIsNearestAndSaturates)
{
    EXPECT_EQ(raster09::raster_Round(2.5f), 2);
    EXPECT_EQ(raster09::raster_Round(3.5f), 4);
    EXPECT_EQ(raster09::raster_Round(-1.6f), -2);
    EXPECT_EQ(raster09::raster_Round(1e20f), 2147483647);
    EXPECT_EQ(raster09::raster_Round(-1e20f), -2147483647 - 1);
    EXPECT_EQ(raster09::raster_Round(NAN), 0);
}

}  // namespace
