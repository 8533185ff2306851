// The rasteriser: frustum planes, outcodes and clipping, edge lists and the
// span fillers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "raster.h"

// A 320 x 200 frame seen from the origin looking down +z: camera x is world
// -x and camera y world -y, so with xfov 320 and yfov -320 a point (x, y, z)
// lands at sx = 160 + 320 x / z, sy = 100 - 320 y / z.
class Raster : public ::testing::Test {
protected:
    std::vector<unsigned char> frame = std::vector<unsigned char>(320 * 200, 7);
    Matrix w, c;
    RasterVertex v[3] = {};
    RasterCell cells[3];

    void SetUp() override { camera(320, -320); }
    void camera(float xfov, float yfov)
    {
        float eye[3] = {0, 0, 0}, target[3] = {0, 0, 1};
        ASSERT_TRUE(create_Camera(&w, &c, eye, target));
        ASSERT_EQ(raster_Init(frame.data(), 320, 200, &w, &c), 0);
        raster_SetFOV(xfov, yfov);
        raster_Update(xfov, yfov);
    }
    RasterCell* triangle(const float p[3][3])
    {
        for (int i = 0; i < 3; i++) {
            v[i] = RasterVertex{};
            v[i].x = p[i][0], v[i].y = p[i][1], v[i].z = p[i][2];
            cells[i].vertex = &v[i];
            cells[i].next = i < 2 ? &cells[i + 1] : nullptr;
        }
        return cells;
    }
    static int count(RasterCell* l)
    {
        int n = 0;
        for (; l; l = l->next) n++;
        return n;
    }
    bool shares(RasterCell* l, RasterVertex* x)
    {
        for (; l; l = l->next)
            if (l->vertex == x) return true;
        return false;
    }
};

TEST_F(Raster, InitWithoutTargetKeepsThePrevious)
{
    unsigned char other[4];
    EXPECT_EQ(raster_Init(nullptr, 2, 2, &w, &c), 1);
    EXPECT_EQ(raster_Output, frame.data());
    EXPECT_EQ(raster_XRES, 320);
    EXPECT_EQ(raster_Init(other, 2, 2, &w, &c), 0);
    EXPECT_EQ(raster_Output, other);
}

TEST_F(Raster, OutcodesRejectATriangleOutsideOnePlane)
{
    const float left[3][3] = {{-30, 0, 10}, {-40, 1, 10}, {-35, -1, 12}};   // sx far below 1.1
    RasterCell* l = triangle(left);
    for (RasterVertex& x : v) EXPECT_EQ(raster_LocatePoint(&x) & 1, 1);
    EXPECT_EQ(raster_Visibility(l), nullptr);
}

TEST_F(Raster, ClippingSharesKeptVerticesAndAddsNewOnes)
{
    // One vertex beyond the right edge (p1): a quadrilateral.
    const float one[3][3] = {{0, 0, 10}, {20, 0, 10}, {0, 2, 10}};
    RasterCell* l = raster_Visibility(triangle(one));
    ASSERT_TRUE(l);
    EXPECT_EQ(count(l), 4);
    EXPECT_TRUE(shares(l, &v[0]));
    EXPECT_FALSE(shares(l, &v[1]));
    EXPECT_TRUE(shares(l, &v[2]));
    for (RasterCell* x = l; x; x = x->next) EXPECT_LE(x->vertex->sx, 320 - 0.1 + 1e-3);

    // Two vertices beyond it: a triangle of one kept and two new vertices.
    const float two[3][3] = {{0, 0, 10}, {20, 0, 10}, {20, 2, 10}};
    l = raster_Visibility(triangle(two));
    ASSERT_TRUE(l);
    EXPECT_EQ(count(l), 3);
    EXPECT_TRUE(shares(l, &v[0]));
    EXPECT_FALSE(shares(l, &v[1]) || shares(l, &v[2]));

    // An edge from outside to a vertex on the plane: the intersection is that vertex.
    RasterVertex a = {}, b = {};
    a.x = -1, b.x = 0;
    RasterCell ca = {&a, nullptr}, cb = {&b, nullptr};
    RasterCell* cut = raster_ClipEdge(&ca, &cb, -1.0f / (-1.0f - 0.0f));
    EXPECT_FLOAT_EQ(cut->vertex->x, 0);
}

// A vertex exactly on a plane is inside it. The planes here are the box
// -1 <= x <= 1, -1 <= y <= 1, set by hand so that the distances are exact.
TEST_F(Raster, VertexOnAPlaneIsInside)
{
    const float box[4][4] = {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}};
    for (int i = 0; i < 4; i++) pp[i].a = box[i][0], pp[i].b = box[i][1], pp[i].c = box[i][2], pp[i].d = box[i][3];
    const float touching[3][3] = {{-1, 0, 10}, {1, -1, 10}, {0, 1, 10}};   // on p0; on p1 and p2; on p3
    RasterCell* l = triangle(touching);
    EXPECT_EQ(raster_Visibility(l), l) << "outcodes 0: the list itself, not clipped";

    // The clipper against p0 with the distances set by hand, vertices at x =
    // 0, 10, 30. An edge from outside onto the plane ends in an intersection
    // equal to the vertex on it, followed by that vertex; from the vertex on
    // the plane on to the outside, the vertex and an intersection equal to it.
    struct Cell {
        int shared;   // index of the vertex shared, or -1 for a new one at x
        float x;
    };
    struct Case {
        float d[3];
        std::vector<Cell> expect;
    } cases[] = {
        {{-1, 0, 1}, {{-1, 10}, {1, 10}, {2, 30}, {-1, 15}}},
        {{1, 0, -1}, {{0, 0}, {1, 10}, {-1, 10}, {-1, 15}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.d[0] << " " << c.d[1] << " " << c.d[2]);
        const float p[3][3] = {{0, 0, 10}, {10, 0, 10}, {30, 0, 10}};
        RasterCell* list = triangle(p);
        for (int i = 0; i < 3; i++) v[i].d[0] = c.d[i];
        raster_ResetArena();
        std::vector<Cell> got;
        for (RasterCell* x = raster_ClipPolygon(list, 0); x; x = x->next) {
            int shared = -1;
            for (int i = 0; i < 3; i++)
                if (x->vertex == &v[i]) shared = i;
            got.push_back({shared, x->vertex->x});
        }
        ASSERT_EQ(got.size(), c.expect.size());
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].shared, c.expect[i].shared) << "cell " << i;
            EXPECT_FLOAT_EQ(got[i].x, c.expect[i].x) << "cell " << i;
        }
    }
}

TEST_F(Raster, FieldOfViewSigns)
{
    const float middle[3][3] = {{-1, -1, 10}, {1, -1, 10}, {0, 1, 10}};
    RasterCell* l = raster_Visibility(triangle(middle));
    ASSERT_TRUE(l) << "320 / -320 keeps the middle";
    EXPECT_EQ(count(l), 3);
    EXPECT_TRUE(shares(l, &v[0]) && shares(l, &v[1]) && shares(l, &v[2]));
    EXPECT_FLOAT_EQ(v[0].sx, 160 - 32);
    EXPECT_FLOAT_EQ(v[0].sy, 100 + 32);

    camera(320, 320);
    EXPECT_EQ(raster_Visibility(triangle(middle)), nullptr) << "320 / 320 leaves no point inside";
}

TEST_F(Raster, FrustumKeepsScreenPointsFrom1Point1To0Point1BeforeTheEdge)
{
    // 320 x 200 at 320 / -320: p0 keeps sx >= 1.1, p1 sx <= 319.9, p2
    // sy >= 1.1 and p3 sy <= 199.9. Points at depth 10, placed by their
    // screen position sx = 160 + 32 x, sy = 100 - 32 y.
    struct Case {
        const char* name;
        float sx, sy;
        int outcode;
    } cases[] = {
        {"left of 1.1", 1.05f, 100, 1},        {"right of 1.1", 1.15f, 100, 0},
        {"left of 319.9", 319.85f, 100, 0},    {"right of 319.9", 319.95f, 100, 2},
        {"above 1.1", 160, 1.05f, 4},          {"below 1.1", 160, 1.15f, 0},
        {"above 199.9", 160, 199.85f, 0},      {"below 199.9", 160, 199.95f, 8},
        {"a corner outside two", 0.5f, 199.99f, 1 | 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RasterVertex p = {};
        p.x = (c.sx - 160) / 32, p.y = (100 - c.sy) / 32, p.z = 10;
        EXPECT_EQ(raster_LocatePoint(&p), c.outcode);
    }
}

TEST_F(Raster, CreateEdgesRowsAndTopVertex)
{
    RasterVertex q[4] = {};
    RasterCell l[4];
    auto link = [&](int n, const float (*p)[2]) {
        for (int i = 0; i < n; i++) {
            q[i].sx = p[i][0], q[i].sy = p[i][1];
            l[i].vertex = &q[i];
            l[i].next = i < n - 1 ? &l[i + 1] : nullptr;
        }
        return l;
    };
    const float thin[3][2] = {{10, 10.2f}, {40, 10.9f}, {20, 10.5f}};
    EXPECT_EQ(raster_CreateEdges(link(3, thin)), 0) << "10.2 .. 10.9 covers no row";

    // Two vertices share the top; the first in list order is the top, so
    // the right list walks 1 -> 2 -> 3 -> 4 and keeps two edges.
    const float dart[4][2] = {{10, 5}, {20, 10}, {30, 5}, {20, 30}};
    ASSERT_EQ(raster_CreateEdges(link(4, dart)), 1);
    EXPECT_EQ(red_num, 2);
    EXPECT_EQ(red[0].x, 10 << 16);
    EXPECT_EQ(red[0].first, 5);
    EXPECT_EQ(red[0].rows, 5);
    EXPECT_EQ(red[0].step, 2 << 16);
    EXPECT_EQ(led_num, 1);
    EXPECT_EQ(led[0].x, 10 << 16);
    EXPECT_EQ(led[0].rows, 25);

    // Wholly above the frame: still rows, from the first negative one.
    const float above[3][2] = {{10, -30}, {40, -20}, {20, -10}};
    ASSERT_EQ(raster_CreateEdges(link(3, above)), 1);
    EXPECT_EQ(red[0].first, -30);
    EXPECT_EQ(led[0].first, -30);
    EXPECT_EQ(led[0].rows, 20);

    const float wild[3][2] = {{NAN, 5}, {20, 10}, {30, 50}};
    EXPECT_EQ(raster_CreateEdges(link(3, wild)), 0) << "a projection that is not a number";
}

// Each edge starts at x on its first row, ceil of its upper sy: the
// triangle (10, 2.25), (30, 12.25), (0, 22.25) has edges that begin 0.75 of
// a row below their upper vertex.
TEST_F(Raster, EdgesArePreSteppedToTheirFirstRow)
{
    RasterVertex q[3] = {};
    RasterCell l[3];
    const float p[3][2] = {{10, 2.25f}, {30, 12.25f}, {0, 22.25f}};
    for (int i = 0; i < 3; i++) {
        q[i].sx = p[i][0], q[i].sy = p[i][1];
        l[i].vertex = &q[i];
        l[i].next = i < 2 ? &l[i + 1] : nullptr;
    }
    ASSERT_EQ(raster_CreateEdges(l), 1);
    struct Case {
        const char* name;
        const RasterEdge& e;
        float x;   // 0.75 x step + upper sx
        int first, rows;
        float step;
    } cases[] = {
        {"right, first", red[0], 0.75f * 2 + 10, 3, 10, 2},
        {"right, second", red[1], 0.75f * -3 + 30, 13, 10, -3},
        {"left", led[0], 0.75f * -0.5f + 10, 3, 20, -0.5f},
    };
    ASSERT_EQ(red_num, 2);
    ASSERT_EQ(led_num, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.e.x, (int)(c.x * 65536));
        EXPECT_EQ(c.e.first, c.first);
        EXPECT_EQ(c.e.rows, c.rows);
        EXPECT_EQ(c.e.step, (int)(c.step * 65536));
    }
}

// Span ends are truncated toward zero, and a span reaching past the image is
// cut to it: a rectangle from x = left to x = right over rows 2..5, drawn as
// projected into a 12-wide image, fills columns trunc(left) + 1 ..
// trunc(right) within 0..11.
TEST_F(Raster, SpanEndsTruncateAndColumnZeroIsReached)
{
    struct Case {
        float left, right;
        int first, last;   // columns filled
    } cases[] = {
        {0.5f, 5.7f, 1, 5},   {-0.5f, 5.7f, 1, 5},  {-1.5f, 5.7f, 0, 5},
        {-3, 5.7f, 0, 5},     {-3, -0.5f, 0, 0},    {2, 14.5f, 3, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << " .. " << c.right);
        RasterVertex q[4] = {};
        RasterCell l[4];
        const float p[4][2] = {{c.left, 2}, {c.right, 2}, {c.right, 6}, {c.left, 6}};
        for (int i = 0; i < 4; i++) {
            q[i].sx = p[i][0], q[i].sy = p[i][1];
            l[i].vertex = &q[i];
            l[i].next = i < 3 ? &l[i + 1] : nullptr;
        }
        std::vector<unsigned char> out(12 * 8, 0);
        ASSERT_EQ(raster_FlatPolygon(l, 9, 12, out.data()), 1);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 12; x++) {
                bool in = y >= 2 && y <= 5 && x >= c.first && x <= c.last;
                ASSERT_EQ(out[y * 12 + x], in ? 9 : 0) << x << "," << y;
            }
    }
}

// A triangle on the tilted plane z = 10 + x/2 + y/2 carrying u = 8x + 4y + 40
// and v = 0.75 (y + 2). Where a span takes an exact sample (its first pixel
// and every 16th after it) the texel is the one where the pixel's ray meets
// the plane: at (c, r) the ray has x/z = (c - 160)/320 and y/z = (100 - r)/320.
TEST_F(Raster, TexelsAreExactWhereSpansSample)
{
    std::vector<unsigned char> tex(64 * 4);
    for (int i = 0; i < 64 * 4; i++) tex[i] = (unsigned char)i;   // column + 64 row
    const float xy[3][2] = {{-3, -2}, {4, -1}, {0, 3}};
    float p[3][3];
    for (int i = 0; i < 3; i++) p[i][0] = xy[i][0], p[i][1] = xy[i][1], p[i][2] = 10 + xy[i][0] / 2 + xy[i][1] / 2;
    // The spans, from the same triangle filled flat.
    std::fill(frame.begin(), frame.end(), 0);
    ASSERT_EQ(raster_FlatPolygon(triangle(p), 1, 0, nullptr), 1);
    std::vector<unsigned char> spans = frame;
    RasterCell* l = triangle(p);
    for (int i = 0; i < 3; i++) v[i].u = 8 * xy[i][0] + 4 * xy[i][1] + 40, v[i].v = 0.75f * (xy[i][1] + 2);
    ASSERT_EQ(raster_TexturePolygon(l, 64, 4, tex.data()), 1);
    auto near_Edge = [](double t) { return std::fabs(t - std::round(t)) < 0.01; };
    int checked = 0;
    for (int r = 0; r < 200; r++)
        for (int c = 0, first = -1; c < 320; c++) {
            if (!spans[r * 320 + c]) continue;
            if (first < 0) first = c;
            if ((c - first) % 16) continue;
            double rx = (c - 160) / 320.0, ry = (100 - r) / 320.0;
            double z = 10 / (1 - rx / 2 - ry / 2), x = rx * z, y = ry * z;
            double u = 8 * x + 4 * y + 40, tv = 0.75 * (y + 2);
            if (near_Edge(u) || near_Edge(tv)) continue;
            int row = std::min(std::max((int)std::floor(tv), 0), 3);
            ASSERT_EQ(frame[r * 320 + c], ((int)std::floor(u) & 63) + 64 * row) << c << "," << r;
            checked++;
        }
    EXPECT_GT(checked, 500);
}

// Texture fills: a 64-wide texture whose texel is its column, rows 0..3.
class RasterSpan : public Raster {
protected:
    std::vector<unsigned char> tex = std::vector<unsigned char>(64 * 4);
    RasterVertex s[3] = {};
    RasterCell sl[3];

    void SetUp() override
    {
        Raster::SetUp();
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 64; x++) tex[y * 64 + x] = (unsigned char)(x + 64 * y);
        raster_Texture = tex.data();
        raster_TextureWidth = 64;
        raster_TextureHeight = 4;
    }
    // Gradients from three projected corners (sx, sy, Z, u, v).
    void gradients(const float p[3][5])
    {
        for (int i = 0; i < 3; i++) {
            s[i] = RasterVertex{};
            s[i].sx = p[i][0], s[i].sy = p[i][1], s[i].Z = p[i][2], s[i].u = p[i][3], s[i].v = p[i][4];
            sl[i].vertex = &s[i];
            sl[i].next = i < 2 ? &sl[i + 1] : nullptr;
        }
        ASSERT_EQ(raster_TextureInit(sl), 1);
    }
    std::vector<unsigned char> span(float x, int n)
    {
        std::vector<unsigned char> out(n + 1, 0xEE);
        raster_TextureSpan(ucol(x), vcol(x), zcol(x), n, out.data());
        return out;
    }
    // u/Z, v/Z and 1/Z at column x of corner 0's row, with the steps du, dv, dz.
    float ucol(float x) { return s[0].u / s[0].Z + (x - s[0].sx) * du; }
    float vcol(float x) { return s[0].v / s[0].Z + (x - s[0].sx) * dv; }
    float zcol(float x) { return 1 / s[0].Z + (x - s[0].sx) * dz; }
    float du = 0, dv = 0, dz = 0;
};

TEST_F(RasterSpan, ColumnWrapsAndRowIsClamped)
{
    struct Case {
        float u, v;
        unsigned char texel;
    } cases[] = {
        {70.5f, 0, 6},          // column 70 wraps to 6
        {3, 100, 3 + 64 * 3},   // past the last row: the last row
        {3, -5, 3},             // above row 0: row 0
    };
    for (const Case& c : cases) {
        const float flat[3][5] = {{0, 0, 1, c.u, c.v}, {100, 0, 1, c.u, c.v}, {0, 100, 1, c.u, c.v}};
        gradients(flat);
        du = dv = dz = 0;
        std::vector<unsigned char> out = span(0, 20);
        for (int i = 0; i < 20; i++) EXPECT_EQ(out[i], c.texel) << "u=" << c.u << " v=" << c.v << " pixel " << i;
        EXPECT_EQ(out[20], 0xEE) << "nothing past the span";
    }
}

TEST_F(RasterSpan, ExactSamplesEverySixteenPixels)
{
    // u runs 0 .. 240 across 48 pixels while 1/Z halves: the texel at an
    // exact sample is the perspective-correct column.
    const float persp[3][5] = {{0, 0, 1, 0, 0}, {48, 0, 2, 240, 0}, {0, 48, 1, 0, 0}};
    gradients(persp);
    du = (240.0f / 2) / 48, dz = (0.5f - 1) / 48, dv = 0;
    auto exact = [&](int x) { return ((int)(ucol(x) * (65536 / zcol(x))) >> 16) & 63; };
    std::vector<unsigned char> sixteen = span(0, 16);
    EXPECT_EQ(sixteen[0], exact(0));
    EXPECT_EQ(sixteen[16], 0xEE);
    std::vector<unsigned char> seventeen = span(0, 17);
    EXPECT_EQ(std::vector<unsigned char>(seventeen.begin(), seventeen.begin() + 16),
              std::vector<unsigned char>(sixteen.begin(), sixteen.begin() + 16))
        << "the first 16 pixels are one run";
    EXPECT_EQ(seventeen[16], exact(16)) << "the remainder starts on an exact sample";
    // Linear in between: with perspective the middle of a run differs from the exact column.
    EXPECT_NE(seventeen[8], exact(8));
}

TEST_F(RasterSpan, TexturePolygonFillsInsideTheFrame)
{
    const float tri[3][3] = {{-1, -1, 10}, {1, -1, 10}, {0, 1, 10}};
    RasterCell* l = triangle(tri);
    v[0].u = 5, v[1].u = 5, v[2].u = 5;
    ASSERT_EQ(raster_TexturePolygon(l, 64, 4, tex.data()), 1);
    int drawn = 0;
    for (unsigned char p : frame) drawn += p == 5;
    EXPECT_GT(drawn, 1500);   // about half of a 64 x 64 box
    EXPECT_EQ(frame[100 * 320 + 160], 5);
    EXPECT_EQ(frame[0], 7);
    EXPECT_EQ(raster_TexturePolygon(triangle(tri), 48, 4, tex.data()), 0) << "unsupported width";
}

TEST_F(Raster, FlatFillUsesTheLowByte)
{
    RasterVertex q[3] = {};
    RasterCell l[3];
    const float p[3][2] = {{2, 2}, {18, 2}, {2, 18}};
    for (int i = 0; i < 3; i++) {
        q[i].sx = p[i][0], q[i].sy = p[i][1];
        l[i].vertex = &q[i];
        l[i].next = i < 2 ? &l[i + 1] : nullptr;
    }
    std::vector<unsigned char> out(20 * 20, 0);
    ASSERT_EQ(raster_FlatPolygon(l, 0x1FF, 20, out.data()), 1);
    EXPECT_EQ(out[5 * 20 + 5], 0xFF);
    EXPECT_EQ(out[2 * 20 + 2], 0) << "column a + 1 onward; row ceil(2) is drawn from column 3";
    EXPECT_EQ(out[2 * 20 + 3], 0xFF);
    EXPECT_EQ(out[19 * 20 + 19], 0);

    const float same[3][2] = {{2.2f, 2}, {2.7f, 2}, {2.5f, 18}};
    for (int i = 0; i < 3; i++) q[i].sx = same[i][0], q[i].sy = same[i][1];
    std::vector<unsigned char> none(20 * 20, 0);
    raster_FlatPolygon(l, 9, 20, none.data());
    EXPECT_EQ(std::count(none.begin(), none.end(), 9), 0) << "left and right in one column draw nothing";
}

TEST_F(Raster, GouraudRampsAcrossTheSpan)
{
    const float tri[3][3] = {{-1, -1, 10}, {1, -1, 10}, {-1, 1, 10}};
    RasterCell* l = triangle(tri);
    v[0].u = 0, v[1].u = 1, v[2].u = 0;   // intensity 0 at the left, 255 at the right
    ASSERT_EQ(raster_GouraudPolygon(l, 0, nullptr), 1);
    int row = 100 + 25;
    int prev = -1, seen = 0;
    for (int x = 0; x < 320; x++) {
        int p = frame[row * 320 + x];
        if (p == 7) continue;
        EXPECT_GE(p, prev);
        prev = p;
        seen++;
    }
    EXPECT_GT(seen, 5);
    EXPECT_GT(prev, 0);
}

// All corners at Z = 1 and intensity 0, 1, 0 over a right angle of 256
// pixels: 255 u / Z grows by 255/256 per column. From 0.5 the exact value at
// column k is 0.5 + k - k/256, which truncates to k below 128; the samples
// every 16 pixels and at the end are exact and the steps between them too, so
// a span of 20 (one run of 16 and a rest of 4) draws 0, 1, ..., 19.
TEST_F(Raster, GouraudSpanStepsItsRestByItsOwnLength)
{
    RasterVertex q[3] = {};
    RasterCell l[3];
    const float p[3][3] = {{0, 0, 0}, {256, 0, 1}, {0, 256, 0}};   // sx, sy, u
    for (int i = 0; i < 3; i++) {
        q[i].sx = p[i][0], q[i].sy = p[i][1], q[i].u = p[i][2], q[i].Z = 1;
        l[i].vertex = &q[i];
        l[i].next = i < 2 ? &l[i + 1] : nullptr;
    }
    ASSERT_EQ(raster_GouraudInit(l), 1);
    unsigned char span[21];
    memset(span, 99, sizeof span);
    raster_GouraudSpan(0.5f, 1.0f, 20, span);
    for (int k = 0; k < 20; k++) EXPECT_EQ(span[k], k) << "pixel " << k;
    EXPECT_EQ(span[20], 99);
}

TEST_F(Raster, TriangleCutByAllFourPlanesFitsTheArena)
{
    const float huge[3][3] = {{-1000, -1000, 10}, {1000, -1000, 10}, {0, 1000, 10}};
    RasterCell* l = raster_Visibility(triangle(huge));
    ASSERT_TRUE(l);
    EXPECT_GE(count(l), 4);
    ASSERT_EQ(raster_FlatPolygon(triangle(huge), 3, 0, nullptr), 1);
    for (int y = 2; y < 200; y++)
        for (int x = 2; x < 320; x++) ASSERT_EQ(frame[y * 320 + x], 3) << x << "," << y;
    EXPECT_EQ(frame[1 * 320 + 100], 7) << "rows above sy 1.1 stay";
}

// A triangle with one vertex at z = -2e31, seen as the world fuzzer saw it.
// Rounding put the intersection of the long edge with p0 at z = 0 instead of
// near -4, and without care the polygon then crossed p1, p2 and p3 twice
// each, growing 4 -> 6 -> 8 -> 10 cells until the arena ran out. A new
// vertex lies on the side of each plane where both ends of its edge lie, so
// every plane adds at most one cell: at most 7 for a triangle.
TEST_F(Raster, RoundingKeepsAClippedTriangleConvex)
{
    std::vector<unsigned char> small(64 * 48);
    float eye[3] = {2, 0.65234375f, -3}, target[3] = {3, 0.90234375f, -1};
    ASSERT_TRUE(create_Camera(&w, &c, eye, target));
    invert_Matrix(&c, &w);
    ASSERT_EQ(raster_Init(small.data(), 64, 48, &w, &c), 0);
    raster_SetFOV(32, -32);
    raster_Update(32, -32);
    const float far[3][3] = {{4, 3, -4}, {4, 0, 4.5917748e-38f}, {-4, 0, -2.0282410e31f}};
    RasterCell* l = raster_Visibility(triangle(far));
    ASSERT_TRUE(l);
    EXPECT_LE(count(l), 7);
}

TEST_F(Raster, PolygonBeyondTheArenaEndsTheProgram)
{
    // 64 vertices on a circle crossing the right edge: more cells than 1024 bytes hold.
    std::vector<RasterVertex> ring(64);
    std::vector<RasterCell> list(64);
    for (int i = 0; i < 64; i++) {
        ring[i] = RasterVertex{};
        ring[i].x = 5 + 4 * std::cos(i * 0.0982f);
        ring[i].y = 4 * std::sin(i * 0.0982f);
        ring[i].z = 10;
        list[i] = {&ring[i], i < 63 ? &list[i + 1] : nullptr};
    }
    EXPECT_EXIT(raster_Visibility(list.data()), ::testing::ExitedWithCode(1), "");
}

TEST(RasterPlane, ThroughThreePoints)
{
    ClipPlane p;
    raster_SetPlane(&p, 0, 0, 2, 3, 0, 2, 0, 3, 2);   // normal (P1 - P3) x (P2 - P1)
    EXPECT_FLOAT_EQ(p.ca, 0);
    EXPECT_FLOAT_EQ(p.cb, 0);
    EXPECT_FLOAT_EQ(p.cc, 1);
    EXPECT_FLOAT_EQ(p.cd, -2);
    raster_SetPlane(&p, 1, 1, 1, 1, 1, 1, 1, 1, 1);   // no area: a zero normal, length taken as 1
    EXPECT_FLOAT_EQ(p.ca, 0);
    EXPECT_FLOAT_EQ(p.cc, 0);
}
