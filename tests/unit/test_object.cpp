// 3D objects: mesh members (and the damaged ones refused), vertex normals,
// the bump table, the depth sort, the phong map and what run_Object draws
// in each shading mode; also the procedural meshes of the mesh writer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "dat.h"
#include "meshgen.h"
#include "object.h"
#include "pack_fixture.h"

namespace {

std::vector<uint8_t> mesh_Bytes(int nv1, int nf1, const std::vector<int>& vertices, const std::vector<int>& faces)
{
    std::vector<uint8_t> b;
    auto put = [&](int v) {
        b.push_back(uint8_t(v & 255));
        b.push_back(uint8_t((v >> 8) & 255));
    };
    put(nv1);
    put(nf1);
    for (int v : vertices) put(v);
    for (int f : faces) put(f);
    return b;
}

VecObject* read_Mesh(const std::vector<uint8_t>& bytes)
{
    FILE* f = tmpfile();
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    rewind(f);
    VecObject* o = vec_Read(f);
    fclose(f);
    return o;
}

const std::vector<int> kTriangle = {0, 0, 0, 10, 0, 0, 0, 10, 0};

// A 100 x 100 square in the plane z = 0 whose faces face the viewer.
std::vector<uint8_t> square(bool facing = true)
{
    std::vector<int> v = {-50, -50, 0, -50, 50, 0, 50, -50, 0, 50, 50, 0};
    std::vector<int> f = facing ? std::vector<int>{0, 1, 2, 2, 1, 3} : std::vector<int>{0, 2, 1, 2, 3, 1};
    return mesh_Bytes(3, 1, v, f);
}

struct Screen {
    Gfx* g;
    Screen(int w, int h, unsigned char fill = 0) : g(gfx_Init(w, h)) { memset(g->pixels, fill, (size_t)w * h); }
    ~Screen() { gfx_Done(g); }
    unsigned char at(int x, int y) const { return g->pixels[y * g->width + x]; }
    int drawn(unsigned char bg = 0) const
    {
        int n = 0;
        for (int i = 0; i < g->width * g->height; i++) n += g->pixels[i] != bg;
        return n;
    }
    std::vector<unsigned char> bytes() const { return {g->pixels, g->pixels + g->width * g->height}; }
};

struct Draw {
    int shading = 1;
    float x = 0, y = 0, z = 0;
    int r = 255, g = 255, b = 255;
    float ax = 0, ay = 0, az = 0;
    Gfx* bump = nullptr;
};

void draw(VecObject* o, const Draw& d, Gfx* tex, Gfx* screen)
{
    EXPECT_EQ(run_Object(o, 128, d.shading, d.x, d.y, d.z, d.r, d.g, d.b, d.ax, d.ay, d.az, d.bump, tex, screen), screen);
}

}  // namespace

TEST(VecLoad, MeshMembers)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int nv, nf;   // -1: refused
    } cases[] = {
        {"one triangle in 28 bytes", mesh_Bytes(2, 0, kTriangle, {0, 1, 2}), 3, 1},
        {"one byte short", {}, -1, -1},
        {"only the counts", mesh_Bytes(2, 0, {}, {}), -1, -1},
        {"no counts", {2}, -1, -1},
        {"face index past the vertices", mesh_Bytes(2, 0, kTriangle, {0, 1, 3}), -1, -1},
        {"negative face index", mesh_Bytes(2, 0, kTriangle, {0, -1, 2}), -1, -1},
        {"vertex count below -1", mesh_Bytes(-2, 0, {}, {0, 0, 0}), -1, -1},
        {"face count below -1", mesh_Bytes(2, -2, kTriangle, {}), -1, -1},
        {"face count -1: no faces", mesh_Bytes(2, -1, kTriangle, {}), 3, 0},
        {"nothing at all", mesh_Bytes(-1, -1, {}, {}), 0, 0},
    };
    cases[1].bytes = cases[0].bytes;
    cases[1].bytes.pop_back();
    ASSERT_EQ(cases[0].bytes.size(), 28u);
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        VecObject* o = read_Mesh(c.bytes);
        if (c.nv < 0) {
            EXPECT_EQ(o, nullptr);
            continue;
        }
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->nv, c.nv);
        EXPECT_EQ(o->nf, c.nf);
        for (int i = 0; i < 3 * c.nv; i++) EXPECT_EQ(o->vertices[i], kTriangle[i]);
        for (int i = 0; i < 3 * c.nf; i++) EXPECT_EQ(o->faces[i], i);
        Screen s(64, 64);
        draw(o, Draw{.shading = 3, .z = -200}, nullptr, s.g);
        EXPECT_EQ(s.drawn() > 0, c.nf > 0);
        vec_Done(o);
    }
}

class VecPack : public PackDir {};

TEST_F(VecPack, LoadsByNameFromThePack)
{
    auto tri = mesh_Bytes(2, 0, kTriangle, {0, 1, 2});
    write("p.dat", make_Pack({{"tri", std::string(tri.begin(), tri.end())}, {"bad", std::string("\x02\x00\x00", 3)}}));
    testing::internal::CaptureStdout();
    dat_Init("p.dat");
    testing::internal::GetCapturedStdout();
    VecObject* o = vec_Load("TRI");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->nf, 1);
    EXPECT_EQ(o->vertices[3], 10);
    vec_Done(o);
    EXPECT_EQ(vec_Load("missing"), nullptr);
    EXPECT_EQ(vec_Load("bad"), nullptr);
}

TEST(VecLoad, VertexNormals)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        float z;
    } cases[] = {{"facing the viewer", square(true), -128}, {"wound the other way", square(false), 128}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        VecObject* o = read_Mesh(c.bytes);
        ASSERT_NE(o, nullptr);
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(o->normals[3 * i], 0);
            EXPECT_EQ(o->normals[3 * i + 1], 0);
            EXPECT_EQ(o->normals[3 * i + 2], c.z);
        }
        vec_Done(o);
    }
    // A vertex no face names gets the normal 0.
    VecObject* o = read_Mesh(mesh_Bytes(3, 0, {0, 0, 0, 10, 0, 0, 0, 10, 0, 5, 5, 5}, {0, 1, 2}));
    ASSERT_NE(o, nullptr);
    for (int e = 0; e < 3; e++) EXPECT_EQ(o->normals[9 + e], 0);
    EXPECT_EQ(o->normals[2], 128);
    vec_Done(o);
}

TEST(VecBump, OffsetsFromTheHeightGradient)
{
    Gfx* h = gfx_Init(256, 256);
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) h->pixels[y * 256 + x] = (unsigned char)((x + 2 * y) & 255);
    Gfx* t = vec_BumpTable(h);
    ASSERT_EQ(t->width, 1024);
    ASSERT_EQ(t->height, 256);
    const int* e = (const int*)t->pixels;
    EXPECT_EQ(e[10 * 256 + 10], -2 + -4 * 256);
    EXPECT_EQ(e[1 * 256 + 255], 0);
    EXPECT_EQ(e[0 * 256 + 7], 0);
    EXPECT_EQ(e[255 * 256 + 7], 0);
    EXPECT_EQ(e[7 * 256 + 0], 0);
    // Heights are unsigned bytes: next to (100, 78), where x + 2y wraps to
    // 0, the differences are 254 - 0 and 253 - 1.
    EXPECT_EQ(e[78 * 256 + 99], 254 + 252 * 256);
    gfx_Done(t);
    gfx_Done(h);
}

// The sort as written with two recursive calls, to compare the loop with.
static void reference_Sort(FaceKey* k, int lo, int hi)
{
    int p = k[(lo + hi) / 2].depth, i = lo, j = hi;
    do {
        while (k[i].depth < p) i++;
        while (k[j].depth > p) j--;
        if (i <= j) std::swap(k[i++], k[j--]);
    } while (i <= j);
    if (lo < j) reference_Sort(k, lo, j);
    if (i < hi) reference_Sort(k, i, hi);
}

TEST(VecSort, HoareOrder)
{
    FaceKey equal[] = {{0, 5}, {1, 5}, {2, 5}};
    vec_SortFaces(equal, 0, 2);
    EXPECT_EQ(equal[0].face, 2);
    EXPECT_EQ(equal[1].face, 1);
    EXPECT_EQ(equal[2].face, 0);

    std::mt19937 rng(7);
    for (int n : {2, 3, 10, 1000, 32768}) {
        std::vector<FaceKey> a(n), b;
        for (int i = 0; i < n; i++) a[i] = {i, (int)(rng() % (n / 2 + 1)) - n / 4};
        b = a;
        vec_SortFaces(a.data(), 0, n - 1);
        reference_Sort(b.data(), 0, n - 1);
        for (int i = 0; i < n; i++) ASSERT_EQ(a[i].face, b[i].face) << n << " keys, at " << i;
        for (int i = 1; i < n; i++) ASSERT_LE(a[i - 1].depth, a[i].depth);
    }
    std::vector<FaceKey> same(32768, FaceKey{0, 1}), rising(32768);
    for (int i = 0; i < 32768; i++) rising[i] = {i, 32768 - i};
    vec_SortFaces(same.data(), 0, 32767);
    vec_SortFaces(rising.data(), 0, 32767);
    EXPECT_EQ(rising[0].face, 32767);
}

TEST(RunObject, PhongMap)
{
    VecObject* o = read_Mesh(square());
    Screen s(32, 32);
    draw(o, Draw{}, nullptr, s.g);
    ASSERT_NE(phong_Table, nullptr);
    const unsigned char* p = phong_Table->pixels;
    EXPECT_EQ(p[128 * 256 + 128], 255);
    EXPECT_EQ(p[64 * 256 + 128], 31);
    EXPECT_EQ(p[128 * 256 + 64], 31);
    EXPECT_EQ(p[0 * 256 + 128], 0);
    EXPECT_EQ(p[128 * 256 + 255], 0);
    vec_Done(o);
}

TEST(RunObject, LightingOfAFaceTowardsTheViewer)
{
    // Every normal of the square lies on the view axis: k = 384 / 768 = 0.5,
    // vertex intensity 128 * 128 >> 7 = 128.
    struct Case {
        const char* name;
        int shading, b;
        int want;
    } cases[] = {
        {"mode 1 at half light", 1, 255, 127},
        {"mode 3 glenz of the mode 1 colour over 0", 3, 255, 63},
        {"mode 4 unlit", 4, 0x1FE, 0xFE},
        {"mode 5 Gouraud", 5, 0, 128},
        {"mode 5 adds b", 5, 100, 228},
        {"mode 9 reduces the intensity by 5", 9, 0, 123},
    };
    VecObject* o = read_Mesh(square());
    Gfx* black = gfx_Init(256, 256);
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s(320, 200);
        Draw d;
        d.shading = c.shading;
        d.b = c.b;
        d.x = c.shading == 4 ? 160 : 0;
        d.y = c.shading == 4 ? 100 : 0;
        draw(o, d, black, s.g);
        EXPECT_EQ(s.at(160, 100), c.want);
        EXPECT_EQ(s.at(150, 90), c.want);
        EXPECT_EQ(s.at(100, 100), 0);
    }
    gfx_Done(black);
    vec_Done(o);
}

// The pixel at the centre of a 320 x 200 screen where the square is drawn
// turned about the x axis so that every normal's view z is z.
static int centre_Tilted(VecObject* o, int shading, int b, float z, Gfx* tex)
{
    Screen s(320, 200);
    Draw d;
    d.shading = shading;
    d.b = b;
    d.ax = std::acos(z / 128);
    draw(o, d, tex, s.g);
    return s.at(160, 100);
}

// Mode 9 takes 5 from a vertex intensity only when it is above 5. The square
// turned about the x axis by ax has its normals' view z at 128 cos ax, so
// with cos ax = n / 128 every vertex has intensity (n * n) >> 7: 23 gives 4,
// 26 gives 5, 28 gives 6. Over a texture of 90 the face shows 90 plus the
// intensity drawn.
TEST(RunObject, ModeNineReducesOnlyIntensitiesAboveFive)
{
    struct Case {
        float z;   // view z of the normals (half a unit above the value truncated)
        int want;
    } cases[] = {{23.5f, 94}, {26.5f, 95}, {28.5f, 91}};
    VecObject* o = read_Mesh(square());
    Gfx* tex = gfx_Init(256, 256);
    memset(tex->pixels, 90, 65536);
    for (auto& c : cases) EXPECT_EQ(centre_Tilted(o, 9, 255, c.z, tex), c.want) << c.z;
    gfx_Done(tex);
    vec_Done(o);
}

// The lit colour of modes 1 and 3 is trunc(k b) with k = |trunc(sum of the
// three normals' view z)| / 768. Turned about x so that each normal's view z
// is 91.5, the sum truncates to 274: 274 * 168 / 768 = 59.9375 draws 59.
// Facing the viewer k is 0.5 and b = 254 gives exactly 127.
TEST(RunObject, LitColourIsTheNormalSumOver768TimesB)
{
    struct Case {
        const char* name;
        float z;   // view z of every normal
        int shading, b, want;
    } cases[] = {
        {"tilted, mode 1", 91.5f, 1, 168, 59},
        {"tilted, mode 3 glenz over 0", 91.5f, 3, 168, 29},
        {"facing, mode 1, a whole level", 128.0f, 1, 254, 127},
    };
    VecObject* o = read_Mesh(square());
    for (auto& c : cases) EXPECT_EQ(centre_Tilted(o, c.shading, c.b, c.z, nullptr), c.want) << c.name;
    vec_Done(o);
}

TEST(RunObject, ModeFourPlacesTheProjectionCentre)
{
    VecObject* o = read_Mesh(square());
    Screen small(320, 200), big(640, 480);
    Draw d;
    d.shading = 4;
    d.x = 160;
    d.y = 100;
    d.b = 9;
    draw(o, d, nullptr, small.g);
    draw(o, d, nullptr, big.g);
    EXPECT_EQ(small.at(160, 100), 9);
    EXPECT_GT(small.drawn(), 500);
    EXPECT_EQ(small.drawn(), big.drawn());
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) ASSERT_EQ(small.at(x, y), big.at(x, y)) << x << "," << y;
    vec_Done(o);
}

TEST(RunObject, FacesAtOrBehindTheEyeAreNeverDrawn)
{
    VecObject* o = read_Mesh(square());
    Gfx* tex = gfx_Init(256, 256);
    memset(tex->pixels, 90, 65536);
    for (int mode = 0; mode <= 9; mode++) {
        for (float z : {-400.0f, -450.0f}) {
            Screen s(320, 200);
            Draw d;
            d.shading = mode;
            d.z = z;
            draw(o, d, tex, s.g);
            EXPECT_EQ(s.drawn(), 0) << "mode " << mode << " z " << z;
        }
        Screen s(320, 200);
        Draw d;
        d.shading = mode;
        d.z = -300;
        draw(o, d, tex, s.g);
        EXPECT_GT(s.drawn(), 0) << "mode " << mode << " in front of the eye";
    }
    gfx_Done(tex);
    vec_Done(o);
}

// One corner at the eye's depth is enough to drop the face, whichever of
// a, b and c it is; one unit in front of the eye the wire frame is drawn
// (its line runs from the corners near the centre far off the top).
TEST(RunObject, OneCornerAtTheEyeDropsTheFace)
{
    const std::vector<std::vector<int>> orders = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};
    for (int far : {-400, -399})
        for (const auto& f : orders) {
            VecObject* o = read_Mesh(mesh_Bytes(2, 0, {-50, -50, 0, 50, -50, 0, 0, 50, far}, f));
            Screen s(320, 200);
            Draw d;
            d.shading = 0;
            draw(o, d, nullptr, s.g);
            if (far == -400) EXPECT_EQ(s.drawn(), 0) << "far corner at position of index " << f[2];
            else EXPECT_GT(s.drawn(), 0) << "far corner at position of index " << f[2];
            vec_Done(o);
        }
}

TEST(RunObject, OnlyWireAndGlenzDrawFacesTurnedAway)
{
    VecObject* back = read_Mesh(square(false));
    Gfx* tex = gfx_Init(256, 256);
    memset(tex->pixels, 90, 65536);
    for (int mode = 0; mode <= 9; mode++) {
        Screen s(320, 200);
        Draw d;
        d.shading = mode;
        draw(back, d, tex, s.g);
        EXPECT_EQ(s.drawn() > 0, mode == 0 || mode == 3) << "mode " << mode;
    }
    gfx_Done(tex);
    vec_Done(back);
}

// A sphere from the mesh writer, with texture, bump and colour variants.
class SphereModes : public ::testing::Test {
protected:
    VecObject* ball = nullptr;
    Gfx* tex = nullptr;
    Gfx* flat_bump = nullptr;
    Gfx* ridged_bump = nullptr;

    void SetUp() override
    {
        ball = read_Mesh(tool_EncodeMesh(tool_Sphere(120, 12, 24)));
        ASSERT_NE(ball, nullptr);
        tex = gfx_Init(256, 256);
        Gfx* h = gfx_Init(256, 256);
        for (int i = 0; i < 65536; i++) {
            tex->pixels[i] = (unsigned char)((i * 13) ^ (i >> 8));
            h->pixels[i] = (unsigned char)(((i & 255) * 5) ^ ((i >> 8) * 3));
        }
        // The bumped fetch stops at 65280: a flat bump then reads row 255 as
        // its first texel, so that row is made all alike.
        memset(tex->pixels + 65280, tex->pixels[65280], 256);
        ridged_bump = vec_BumpTable(h);
        memset(h->pixels, 77, 65536);
        flat_bump = vec_BumpTable(h);
        gfx_Done(h);
    }
    void TearDown() override
    {
        vec_Done(ball);
        gfx_Done(tex);
        gfx_Done(flat_bump);
        gfx_Done(ridged_bump);
    }
    std::vector<unsigned char> render(int mode, Gfx* bump, int r = 255, int g = 255, int b = 40)
    {
        Screen s(320, 200, 5);
        Draw d;
        d.shading = mode;
        d.r = r;
        d.g = g;
        d.b = b;
        d.ax = 0.3f;
        d.ay = 0.7f;
        d.bump = bump;
        draw(ball, d, tex, s.g);
        return s.bytes();
    }
};

TEST_F(SphereModes, RedAndGreenChangeNoPixel)
{
    for (int mode = 0; mode <= 9; mode++)
        EXPECT_EQ(render(mode, nullptr, 0, 0), render(mode, nullptr, 255, 77)) << "mode " << mode;
    EXPECT_NE(render(4, nullptr, 0, 0, 40), render(4, nullptr, 0, 0, 41));
}

TEST_F(SphereModes, BumpTableDisplacesModesTwoSevenAndEight)
{
    // A flat height field gives offsets of 0: the phong filler then reads
    // what the plain filler reads. A ridged one moves the fetch.
    for (int mode : {2, 7, 8}) {
        auto plain = render(mode, nullptr);
        EXPECT_EQ(render(mode, flat_bump), plain) << "mode " << mode;
        EXPECT_NE(render(mode, ridged_bump), plain) << "mode " << mode;
    }
    for (int mode : {1, 5, 6, 9}) EXPECT_EQ(render(mode, ridged_bump), render(mode, nullptr)) << "mode " << mode;
}

TEST_F(SphereModes, ValuesOutsideTheModesDrawLikeSevenWithoutBump)
{
    EXPECT_EQ(render(12, ridged_bump), render(7, nullptr));
    EXPECT_EQ(render(-1, nullptr), render(7, nullptr));
}

TEST(MeshWriter, FacesPointOutward)
{
    struct Case {
        const char* name;
        ToolMesh mesh;
        bool ring;   // outward from the torus ring instead of the origin
    } cases[] = {
        {"sphere", tool_Sphere(100, 8, 16), false},
        {"cube", tool_Cube(80, 3), false},
        {"torus", tool_Torus(100, 40, 24, 12), true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        VecObject* o = read_Mesh(tool_EncodeMesh(c.mesh));
        ASSERT_NE(o, nullptr);
        EXPECT_GT(o->nf, 0);
        for (int i = 0; i < o->nv; i++) {
            const float* v = o->vertices + 3 * i;
            const float* n = o->normals + 3 * i;
            float cx = 0, cy = 0;
            if (c.ring) {
                float l = std::sqrt(v[0] * v[0] + v[1] * v[1]);
                cx = v[0] / l * 100;
                cy = v[1] / l * 100;
            }
            EXPECT_GT((v[0] - cx) * n[0] + (v[1] - cy) * n[1] + v[2] * n[2], 0) << "vertex " << i;
        }
        vec_Done(o);
    }
    ToolMesh knot = tool_Knot(300, 45, 64, 8);
    EXPECT_EQ(knot.faces.size(), 64u * 8 * 2);
    EXPECT_EQ(knot.vertices.size(), 64u * 8);
}

TEST(RunObject, RotationTranslationAndProjection)
{
    // Points and normals are truncated, then turned about y by ay, about x
    // by ax and about z by az; the object moves by (x, y, z) (in mode 4 only
    // by z, x and y placing the centre); the eye sits 400 in front of z' = 0.
    struct Case {
        const char* name;
        int shading;
        float fov, x, y, z, ax, ay, az;
        int w, h;
    } cases[] = {
        {"about x only", 1, 128, 0, 0, 0, 0.5f, 0, 0, 320, 200},
        {"about y only", 1, 128, 0, 0, 0, 0, 0.5f, 0, 320, 200},
        {"about z only", 1, 128, 0, 0, 0, 0, 0, 0.5f, 320, 200},
        {"all three, moved", 1, 128, 20.5f, -13.25f, 150, 0.3f, -0.7f, 1.1f, 320, 200},
        {"all three, wide lens, odd size", 7, 300, -40, 25, -120, -1.2f, 0.4f, 2.5f, 99, 77},
        {"mode 4 places the centre", 4, 128, 60, 30, 80, 0.9f, 0.2f, -0.6f, 320, 200},
        {"mode 6 keeps the normals as loaded", 6, 128, 5, 5, 40, 0.3f, -0.7f, 1.1f, 320, 200},
    };
    const std::vector<int> points = {13, -7, 25, -40, 22, 5, 31, 44, -18};
    VecObject* o = read_Mesh(mesh_Bytes(2, 0, points, {0, 1, 2}));
    ASSERT_NE(o, nullptr);
    Gfx* tex = gfx_Init(256, 256);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s(c.w, c.h);
        std::vector<float> normals(o->normals, o->normals + 9);
        run_Object(o, c.fov, c.shading, c.x, c.y, c.z, 255, 255, 255, c.ax, c.ay, c.az, nullptr, tex, s.g);
        double sx = sin(c.ax), cx = cos(c.ax), sy = sin(c.ay), cy = cos(c.ay), sz = sin(c.az), cz = cos(c.az);
        auto turn = [&](double px, double py, double pz, double out[3]) {
            px = (int)px, py = (int)py, pz = (int)pz;
            out[0] = (cz * cy + sy * sx * sz) * px + (sz * cx) * py + (sx * sz * cy - sy * cz) * pz;
            out[1] = (sy * sx * cz - sz * cy) * px + (cz * cx) * py + (sx * cz * cy + sy * sz) * pz;
            out[2] = (sy * cx) * px - sx * py + (cx * cy) * pz;
        };
        for (int i = 0; i < 3; i++) {
            double p[3], n[3];
            turn(points[3 * i], points[3 * i + 1], points[3 * i + 2], p);
            if (c.shading != 4) p[0] += c.x, p[1] += c.y;
            p[2] += c.z;
            double d = p[2] + 400;
            double cxs = c.shading == 4 ? c.x : c.w * 0.5, cys = c.shading == 4 ? c.y : c.h * 0.5;
            EXPECT_NEAR(o->work[3 * i], c.fov * p[0] / d + cxs, 2e-3) << "screen x of vertex " << i;
            EXPECT_NEAR(o->work[3 * i + 1], cys - c.fov * p[1] / d, 2e-3) << "screen y of vertex " << i;
            EXPECT_NEAR(o->work[3 * i + 2], p[2], 2e-3) << "view z of vertex " << i;
            if (c.shading == 6)
                for (int e = 0; e < 3; e++) n[e] = normals[3 * i + e];
            else
                turn(normals[3 * i], normals[3 * i + 1], normals[3 * i + 2], n);
            for (int e = 0; e < 3; e++) EXPECT_NEAR(o->worknormals[3 * i + e], n[e], 2e-3) << "normal of vertex " << i;
        }
    }
    gfx_Done(tex);
    vec_Done(o);
}

TEST(RunObject, FacesAreDrawnFarToNear)
{
    // A triangle facing the viewer at z = 0 (normal along the view axis:
    // k = 0.5, colour 127) and one tilted behind it at z = 100..200 (normals
    // (90.5, 0, -90.5): k = 270 / 768, colour 89) whose picture lies inside
    // the first one's. Whatever the order in the file, the near one covers it.
    const std::vector<int> near_tri = {-50, -50, 0, -50, 50, 0, 50, -50, 0};
    const std::vector<int> far_tri = {-50, -50, 100, -50, 50, 100, 50, -50, 200};
    struct Case {
        const char* name;
        bool near_first;
    } cases[] = {{"near face first in the file", true}, {"far face first in the file", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> v = c.near_first ? near_tri : far_tri;
        const std::vector<int>& second = c.near_first ? far_tri : near_tri;
        v.insert(v.end(), second.begin(), second.end());
        VecObject* o = read_Mesh(mesh_Bytes(5, 1, v, {0, 1, 2, 3, 4, 5}));
        ASSERT_NE(o, nullptr);
        Screen s(320, 200);
        draw(o, Draw{}, nullptr, s.g);
        EXPECT_EQ(s.at(156, 104), 127) << "inside both, the near one is on top";
        EXPECT_EQ(s.at(147, 90), 127) << "inside the near one only";
        vec_Done(o);

        // Drawn alone, the far one shows its own colour at that pixel.
        o = read_Mesh(mesh_Bytes(2, 0, far_tri, {0, 1, 2}));
        Screen alone(320, 200);
        draw(o, Draw{}, nullptr, alone.g);
        EXPECT_EQ(alone.at(156, 104), 89);
        vec_Done(o);
    }
}

// Mode 1's colour for b = 255 of a face drawn alone in its vertices (none
// shared) and not turned: the face normal scaled to length 128 is every
// corner's normal; k = |3 trunc(n.z)| / 768.
static int flat_Colour(const std::vector<int>& v)
{
    double e1[3], e2[3];
    for (int i = 0; i < 3; i++) e1[i] = v[3 + i] - v[i], e2[i] = v[6 + i] - v[i];
    double n[3] = {e1[1] * e2[2] - e2[1] * e1[2], e1[2] * e2[0] - e2[2] * e1[0], e1[0] * e2[1] - e1[1] * e2[0]};
    double z = std::trunc(n[2] / std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) * 128);
    float k = (float)(std::fabs(3 * z) * (1.0 / 768));
    return (int)(k * 255);
}

// The depth key is the sum of the three corners' view z. The far face F
// lies behind the near face N (z 0) with two corners just behind it (z 1)
// and one far back (z 300), where N's corner of the same place in the face
// sits lowest on the screen: sums 302 and 0, so N covers F. Keyed by that
// one corner's screen y in place of its z, F would sum 100 + 1 + 1 and N
// 125.6, and F would cover N. The corner takes each of the three places in
// turn, and either face comes first in the file.
TEST(RunObject, DepthKeyIsTheSumOfTheCornersViewZ)
{
    const std::vector<int> near_tri = {0, -80, 0, -80, 60, 0, 80, 60, 0};
    const std::vector<int> far_tri = {0, 0, 300, -80, 60, 1, 80, 60, 1};
    const int near_colour = flat_Colour(near_tri), far_colour = flat_Colour(far_tri);
    EXPECT_EQ(near_colour, 127);   // k = 384 / 768
    EXPECT_EQ(far_colour, 24);     // normal (0, -47840, -9600): z -25.18, k = 75 / 768
    for (int place = 0; place < 3; place++)
        for (bool near_first : {true, false}) {
            SCOPED_TRACE(testing::Message() << "the far corner in place " << place << (near_first ? ", N first" : ", F first"));
            std::vector<int> v = near_first ? near_tri : far_tri;
            const std::vector<int>& second = near_first ? far_tri : near_tri;
            v.insert(v.end(), second.begin(), second.end());
            std::vector<int> faces;
            for (int face : {0, 3})
                for (int i = 0; i < 3; i++) faces.push_back(face + (3 - place + i) % 3);
            VecObject* o = read_Mesh(mesh_Bytes(5, 1, v, faces));
            ASSERT_NE(o, nullptr);
            Screen s(320, 200);
            draw(o, Draw{}, nullptr, s.g);
            EXPECT_EQ(s.at(160, 90), near_colour) << "inside both, the near one is on top";
            EXPECT_EQ(s.at(160, 115), near_colour) << "inside the near one only";
            vec_Done(o);
        }
}

TEST(RunObject, ModeSixTexturesThroughTheUnrotatedNormals)
{
    // The square's normals are (0, 0, -128): unrotated they address texel
    // (128, 128) at every vertex. Mode 6 reads the texture (not the phong map)
    // there however the square is turned; mode 7 reads where the turned
    // normals point.
    VecObject* o = read_Mesh(square());
    Gfx* tex = gfx_Init(256, 256);
    for (int v = 0; v < 256; v++)
        for (int u = 0; u < 256; u++) tex->pixels[v * 256 + u] = (unsigned char)(u == 128 && v == 128 ? 200 : u / 2);
    struct Case {
        const char* name;
        int shading;
        float ay;
        int want;   // at the centre
    } cases[] = {
        {"mode 6 unturned", 6, 0, 200},
        {"mode 6 turned", 6, 0.4f, 200},
        // Turned by 0.4 about y the normal's x is -sin(0.4) * -128 = 49.8:
        // texel column trunc(128 + 49.8) = 177.
        {"mode 7 turned", 7, 0.4f, 177 / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s(320, 200);
        Draw d;
        d.shading = c.shading;
        d.ay = c.ay;
        d.b = 30;
        draw(o, d, tex, s.g);
        EXPECT_EQ(s.at(160, 100), c.want);
        EXPECT_EQ(s.at(155, 95), c.want);
    }
    gfx_Done(tex);
    vec_Done(o);
}

// The rotation's sines and cosines are the double results rounded to float.
// Angles where the float functions give another value exist (about 0.15 %
// of them); the first few found below must give the double's rounding.
TEST(RunObject, RotationUsesSinesOfTheDoubleRoundedToFloat)
{
    int found = 0;
    for (float a = 0.001f; a < 6.3f && found < 5; a = std::nextafter(a + 0.0001f, 7.0f)) {
        float exact_s = (float)std::sin((double)a), exact_c = (float)std::cos((double)a);
        if (sinf(a) == exact_s && cosf(a) == exact_c) continue;
        found++;
        Rotation r = vec_Rotation(0, 0, a);   // about z only: m[0][1] = sz, m[1][1] = cz
        EXPECT_EQ(r.m[0][1], exact_s) << a;
        EXPECT_EQ(r.m[1][1], exact_c) << a;
        Rotation x = vec_Rotation(a, 0, 0);   // about x only: m[2][1] = sx, m[2][2] = cx
        EXPECT_EQ(x.m[2][1], exact_s) << a;
        EXPECT_EQ(x.m[2][2], exact_c) << a;
    }
    EXPECT_GT(found, 0) << "no angle tells the two apart on this machine";
}
