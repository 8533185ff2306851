// The BSP world: loading into slots, refusing damaged worlds, drawing back to
// front along the camera path, lightmaps and their checks.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dat.h"
#include "keyframer_bytes.h"
#include "pack_fixture.h"
#include "png.h"
#include "view.h"
#include "world_bytes.h"

static std::string str(const std::vector<uint8_t>& b)
{
    return std::string(b.begin(), b.end());
}

// A camera at the origin looking down +z for frames 10..20.
static std::string still_Camera()
{
    KeyBytes k;
    k.header(10, 20, 1);
    k.track("");
    k.key(0, 0, 0, 0, 100);
    k.end();
    k.key(0, 0, 10, 0, 100);
    k.end();
    return str(k.b);
}

class SceneView : public PackDir {
protected:
    std::vector<unsigned char> frame = std::vector<unsigned char>(160 * 100);

    void pack(const std::vector<PackMember>& members)
    {
        write("p.dat", make_Pack(members));
        dat_Init("p.dat");
    }
    int draw(int slot, float f)
    {
        std::fill(frame.begin(), frame.end(), 200);
        run_Scene(slot, f, 160, -160, frame.data(), 160, 100);
        return frame[50 * 160 + 80];
    }
};

// Three triangles across the view at depths 5, 10 and 15, each with its own
// lightmap level (unless the far one is given the near one's). The root holds the middle one (facing -z); the near one
// lies in front of it, the far one behind.
static std::string stacked_World(int width = 16, int farLightmap = 2)
{
    WorldBytes w;
    std::vector<float> xyz;
    for (float z : {10.0f, 5.0f, 15.0f}) xyz.insert(xyz.end(), {-20, -20, z, 20, -20, z, 0, 20, z});
    w.header(xyz);
    const float mid[4] = {0, 0, -1, 10}, near[4] = {0, 0, -1, 5}, far[4] = {0, 0, -1, 15};
    const int c0[9] = {1, 1, 0, 8, 1, 1, 1, 8, 2}, c1[9] = {1, 1, 3, 8, 1, 4, 1, 8, 5}, c2[9] = {1, 1, 6, 8, 1, 7, 1, 8, 8};
    w.polygon(0, width, 16, mid, c0);
    w.children(true, true);
    w.polygon(1, width, 16, near, c1);   // front: the eye's side of the root plane
    w.children(false, false);
    w.polygon(farLightmap, width, 16, far, c2);
    w.children(false, false);
    return str(w.b);
}

static std::vector<PackMember> stacked_Pack(const std::string& world, const std::string& keys)
{
    return {{"w.bsp", world}, {"k.key", keys}, {"map0000.png", grey_Png(16, 16, 100)},
            {"map0001.png", grey_Png(16, 16, 50)}, {"map0002.png", grey_Png(16, 16, 150)}};
}

// A camera at (0, 0, z) looking down +z for frames 10..20.
static std::string camera_At(float z)
{
    KeyBytes k;
    k.header(10, 20, 1);
    k.track("");
    k.key(0, 0, z, 0, 100);
    k.end();
    k.key(0, 0, z + 10, 0, 100);
    k.end();
    return str(k.b);
}

TEST_F(SceneView, DrawsBackToFront)
{
    struct Case {
        float eye;
        int centre;
        const char* why;
    } cases[] = {
        {0, 50, "in front of all three: far, middle, near, the near one last"},
        {7.5f, 100, "between near and middle: the near one is behind the eye"},
        {12.5f, 150, "behind the root's plane: only the far one faces the eye"},
    };
    for (const Case& c : cases) {
        pack(stacked_Pack(stacked_World(), camera_At(c.eye)));
        ASSERT_EQ(init_Scene(0, "w.bsp", "k.key"), 1);
        EXPECT_EQ(draw(0, 15), c.centre) << c.why;
    }
}

TEST_F(SceneView, NoCameraBeforeTheRangeLastCameraAfterIt)
{
    pack(stacked_Pack(stacked_World(), still_Camera()));
    ASSERT_EQ(init_Scene(0, "w.bsp", "k.key"), 1);
    EXPECT_EQ(draw(0, 9), 200) << "before the range there is no camera: nothing drawn";
    EXPECT_EQ(draw(0, 10), 50);
    EXPECT_EQ(draw(0, 25), 50) << "after the range the last camera stays";
}

static BspPolygon* first_Polygon(int slot)
{
    return world[slot]->root->polygons->polygon;
}

TEST_F(SceneView, LightmapNamesCarryTheSlot)
{
    WorldBytes w;
    w.header({-20, -20, 10, 20, -20, 10, 0, 20, 10});
    const float plane[4] = {0, 0, -1, 10};
    const int c[9] = {1, 1, 0, 8, 1, 1, 1, 8, 2};
    w.polygon(7, 16, 8, plane, c);
    w.polygon(8, 16, 8, plane, c);
    w.children(false, false);
    pack({{"w.bsp", str(w.b)}, {"k.key", still_Camera()}, {"map1007.png", grey_Png(16, 8, 77)},
          {"map0007.png", grey_Png(16, 8, 1)}});
    ASSERT_EQ(init_Scene(1, "w.bsp", "k.key"), 1);
    BspPolygon* p = first_Polygon(1);
    EXPECT_EQ(p->lightmap, 7);
    ASSERT_TRUE(p->image) << "slot 1, lightmap 7: map1007.png";
    EXPECT_EQ(p->image->pixels[0], 77);
    EXPECT_EQ(world[1]->root->polygons->next->polygon->image, nullptr) << "map1008.png is missing: drawn black";
    EXPECT_EQ(draw(1, 10), 0) << "the missing lightmap, read last, is drawn black over the first";
}

TEST_F(SceneView, PolygonsNamingOneLightmapShareItAndDrawAsBefore)
{
    struct Case {
        float eye;
        int centre;
        const char* why;
    } cases[] = {
        {0, 50, "the near one, drawn last"},
        {12.5f, 50, "only the far one faces the eye: the near one's lightmap"},
        {7.5f, 100, "the middle one, drawn over the far one"},
    };
    for (const Case& c : cases) {
        pack(stacked_Pack(stacked_World(16, 1), camera_At(c.eye)));
        ASSERT_EQ(init_Scene(0, "w.bsp", "k.key"), 1);
        const BspNode* root = world[0]->root;
        ASSERT_TRUE(root->front->polygons->polygon->image);
        EXPECT_EQ(root->front->polygons->polygon->image, root->back->polygons->polygon->image);
        EXPECT_NE(root->polygons->polygon->image, root->front->polygons->polygon->image);
        EXPECT_EQ(draw(0, 15), c.centre) << c.why;
    }
}

// Peak resident memory, in kB, of a child process that loads "w.bsp".
static long load_Peak_Kb()
{
    pid_t pid = fork();
    if (pid == 0) _exit(load_World("w.bsp") ? 0 : 1);
    int status = 0;
    struct rusage use {};
    wait4(pid, &status, 0, &use);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the world loads";
    return use.ru_maxrss;
}

TEST_F(SceneView, ALightmapIsDecodedOncePerWorld)
{
    // n triangles in one node, all naming one 640 x 640 lightmap: 25 more
    // of them must not cost 25 more decoded copies of 409600 bytes.
    auto world_Of = [](int n) {
        WorldBytes w;
        w.header({-20, -20, 10, 20, -20, 10, 0, 20, 10});
        const float plane[4] = {0, 0, -1, 10};
        const int c[9] = {1, 1, 0, 8, 1, 1, 1, 8, 2};
        for (int i = 0; i < n; i++) w.polygon(3, 16, 16, plane, c);
        w.children(false, false);
        return str(w.b);
    };
    const std::string map = grey_Png(640, 640, 90);
    pack({{"w.bsp", world_Of(25)}, {"map0003.png", map}});
    const long n = load_Peak_Kb();
    pack({{"w.bsp", world_Of(50)}, {"map0003.png", map}});
    const long twice = load_Peak_Kb();
    EXPECT_LT(twice - n, 25 * 409600 / 1024 / 4) << "kB more for 25 more polygons (" << n << " kB for 25)";
    actual_id = 0;
    World* w = load_World("w.bsp");
    ASSERT_TRUE(w);
    int polygons = 0;
    for (BspCell* c = w->root->polygons; c; c = c->next, polygons++) ASSERT_EQ(c->polygon->image, w->root->polygons->polygon->image);
    EXPECT_EQ(polygons, 50);
    EXPECT_EQ(w->root->polygons->polygon->image->pixels[640 * 640 - 1], 90);
    free_World(w);
}

TEST_F(SceneView, SlotsAndMissingMembersAreRefused)
{
    pack(stacked_Pack(stacked_World(), still_Camera()));
    EXPECT_EQ(init_Scene(10, "w.bsp", "k.key"), 0);
    EXPECT_EQ(init_Scene(-1, "w.bsp", "k.key"), 0);
    EXPECT_EQ(init_Scene(2, "w.bsp", "none.key"), 0);
    EXPECT_EQ(init_Scene(2, "none.bsp", "k.key"), 0);
    EXPECT_EQ(init_Scene(2, "w.bsp", "k.key"), 1);
    run_Scene(12, 15, 160, -160, frame.data(), 160, 100);   // no such slot: nothing happens
}

TEST_F(SceneView, UnusableLightmapsDrawBlack)
{
    struct Case {
        const char* name;
        int width;
        int expect;
    } cases[] = {
        {"stated size as the picture", 16, 50},
        {"picture narrower than stated", 32, 0},
        {"width not a power of two", 24, 0},
    };
    for (const Case& c : cases) {
        pack(stacked_Pack(stacked_World(c.width), still_Camera()));
        ASSERT_EQ(init_Scene(0, "w.bsp", "k.key"), 1);
        EXPECT_EQ(draw(0, 15), c.expect) << c.name;
    }
}

TEST_F(SceneView, EyeNearTheFirstPlaneDrawsOnlyFacingPolygons)
{
    // Two triangles in one node, left and right of the centre at z = 10. The
    // first one's plane is x = -d, so the eye at the origin is d from it;
    // the second faces the eye.
    struct Case {
        float d;
        bool leftDrawn;
    } cases[] = {{0.005f, false}, {-0.005f, false}, {0.02f, true}, {-0.02f, false}};
    for (const Case& c : cases) {
        WorldBytes w;
        w.header({-20, -10, 10, -0.5f, -10, 10, -0.5f, 10, 10, 0.5f, -10, 10, 20, -10, 10, 0.5f, 10, 10});
        const float first[4] = {1, 0, 0, c.d}, facing[4] = {0, 0, -1, 10};
        const int left[9] = {1, 1, 0, 8, 1, 1, 1, 8, 2}, right[9] = {1, 1, 3, 8, 1, 4, 1, 8, 5};
        w.polygon(0, 16, 16, first, left);
        w.polygon(1, 16, 16, facing, right);
        w.children(false, false);
        pack({{"w.bsp", str(w.b)}, {"k.key", still_Camera()}});
        ASSERT_EQ(init_Scene(0, "w.bsp", "k.key"), 1);
        draw(0, 15);
        EXPECT_EQ(frame[50 * 160 + 40] == 0, c.leftDrawn) << "d=" << c.d;
        EXPECT_EQ(frame[50 * 160 + 120], 0) << "the facing polygon is always drawn, d=" << c.d;
    }
}

TEST(SceneCorners, SecondAndThirdMoveOneTexelTowardEachOther)
{
    struct Case {
        int second, third, second_after, third_after;
    } cases[] = {{0, 63, 1, 62}, {63, 63, 64, 64}, {10, 5, 9, 6}, {4, 5, 5, 6}};
    for (const Case& c : cases) {
        WorldVertex wv[3] = {{0, 1, 2, 3}, {1, 4, 5, 6}, {2, 7, 8, 9}};
        // The list holds corner 3, 2, 1 of the file: vertices 0, 1, 2 as drawn.
        VertexRef r2 = {c.third, c.third + 100, &wv[2], nullptr};
        VertexRef r1 = {c.second, c.second + 100, &wv[1], &r2};
        VertexRef r0 = {40, 140, &wv[0], &r1};
        BspPolygon p = {};
        p.corners = &r0;
        RasterVertex v[3];
        polygon_Vertices(&p, v);
        EXPECT_FLOAT_EQ(v[0].u, 40);
        EXPECT_FLOAT_EQ(v[1].u, c.second_after) << c.second << "," << c.third;
        EXPECT_FLOAT_EQ(v[2].u, c.third_after) << c.second << "," << c.third;
        EXPECT_FLOAT_EQ(v[1].v, c.second_after + 100);
        EXPECT_FLOAT_EQ(v[2].v, c.third_after + 100);
        EXPECT_FLOAT_EQ(v[1].x, 4);
        EXPECT_FLOAT_EQ(v[2].z, 9);
    }
}

static World* read_Bytes(const std::string& b)
{
    FILE* f = fmemopen((void*)b.data(), b.size(), "rb");
    if (!f) return nullptr;
    World* w = read_World(f);
    fclose(f);
    return w;
}

TEST(WorldFile, DamagedWorldsAreRefused)
{
    std::string good = stacked_World();
    World* w = read_Bytes(good);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->count, 9);
    ASSERT_TRUE(w->root->front && w->root->back);
    EXPECT_FLOAT_EQ(w->root->front->polygons->polygon->d, 5);
    free_World(w);
    for (size_t n = 0; n < good.size(); n++) EXPECT_EQ(read_Bytes(good.substr(0, n)), nullptr) << "cut at " << n;

    const float plane[4] = {0, 0, -1, 10};
    struct Case {
        const char* name;
        int count;
        int index;
        bool polygon;
    } cases[] = {
        {"vertex index -1", 3, -1, true},
        {"vertex index N", 3, 3, true},
        {"node without polygons", 3, 0, false},
        {"negative vertex count", -1, 0, true},
    };
    for (const Case& c : cases) {
        WorldBytes b;
        for (int i = 0; i < 6; i++) b.f32(0);
        b.i32(c.count);
        for (int i = 0; i < 9 && c.count > 0; i++) b.f32((float)i);
        const int corners[9] = {0, 0, 0, 1, 0, 1, 0, 1, c.index};
        if (c.polygon) b.polygon(0, 16, 16, plane, corners);
        b.children(false, false);
        EXPECT_EQ(read_Bytes(str(b.b)), nullptr) << c.name;
    }

    WorldBytes huge;
    for (int i = 0; i < 6; i++) huge.f32(0);
    huge.i32(0x7FFFFFFF);
    huge.f32(1);
    EXPECT_EQ(read_Bytes(str(huge.b)), nullptr) << "a vertex count beyond the file";

    for (int depth : {500, 600}) {
        WorldBytes deep;
        deep.header({0, 0, 0, 1, 0, 0, 0, 1, 0});
        const int corners[9] = {0, 0, 0, 1, 0, 1, 0, 1, 2};
        for (int i = 0; i < depth; i++) {
            deep.polygon(0, 16, 16, plane, corners);
            deep.children(i + 1 < depth, false);
        }
        World* d = read_Bytes(str(deep.b));
        EXPECT_EQ(d != nullptr, depth == 500) << "a chain of " << depth << " nodes";
        free_World(d);
    }
}

// The show's writers make a world and a path; the engine loads them from a
// pack and draws every fifth frame of the path: the world is closed, so
// every pixel inside the frustum is drawn.
TEST_F(SceneView, BuiltWorldRendersAlongItsPath)
{
    // Two rooms joined by a corridor (a narrow room flush with both); the
    // eye walks from the first room through the corridor into the second.
    write("w.txt",
          "texel 0.5\ntile 8\nambient 30\nroom -12 0 -12 12 6 12\nroom 12 0 -2 20 4 2\n"
          "room 20 0 -8 32 6 8\npillar -2 0 -2 2 6 2\nlight 0 5 8 200 8\nlight 26 5 0 150 8\n");
    write("c.txt",
          "frames 0 100\neye 0 -6 3 -6\neye 50 16 2 0\neye 100 26 3 0\n"
          "target 0 10 2 0.5\ntarget 50 30 2 0.5\ntarget 100 40 2 3\n");
    std::filesystem::create_directory("out");
    ASSERT_EQ(std::system(MORVEK_BSPWRITE " w.txt out world.bsp 4 > /dev/null"), 0);
    ASSERT_EQ(std::system(MORVEK_CAMWRITE " c.txt out/path.key > /dev/null"), 0);
    ASSERT_EQ(std::system(MORVEK_DATPACK " p.dat out > /dev/null"), 0);
    dat_Init("p.dat");
    ASSERT_EQ(init_Scene(4, "world.bsp", "path.key"), 1);
    int polygons = 0, lit = 0;
    std::vector<BspNode*> stack = {world[4]->root};
    while (!stack.empty()) {
        BspNode* n = stack.back();
        stack.pop_back();
        ASSERT_TRUE(n->polygons);
        for (BspCell* c = n->polygons; c; c = c->next) {
            polygons++;
            lit += c->polygon->image != nullptr;
            float m[3] = {0, 0, 0};
            for (VertexRef* r = c->polygon->corners; r; r = r->next)
                m[0] += r->vertex->x / 3, m[1] += r->vertex->y / 3, m[2] += r->vertex->z / 3;
            bool doorway = (std::fabs(m[0] - 12) < 1e-3 || std::fabs(m[0] - 20) < 1e-3) && m[1] < 4 && std::fabs(m[2]) < 2;
            EXPECT_FALSE(doorway) << "a wall across the corridor at x=" << m[0];
        }
        if (n->front) stack.push_back(n->front);
        if (n->back) stack.push_back(n->back);
    }
    EXPECT_GT(polygons, 50);
    EXPECT_EQ(lit, polygons) << "every polygon has its lightmap";
    std::vector<unsigned char> previous;
    for (int f = 0; f <= 100; f += 5) {
        std::fill(frame.begin(), frame.end(), 1);
        run_Scene(4, (float)f, 160, -160, frame.data(), 160, 100);
        int inner = 0;
        for (int y = 2; y < 100; y++)
            for (int x = 2; x < 160; x++) inner += frame[y * 160 + x] == 1;
        EXPECT_EQ(inner, 0) << "frame " << f;
        EXPECT_NE(frame, previous) << "frame " << f;
        previous = frame;
    }
}

// One triangle in a world of one node, lit by map0000.png.
static std::string triangle_World(const float xyz[9])
{
    WorldBytes w;
    w.header(std::vector<float>(xyz, xyz + 9));
    const float plane[4] = {0, 0, -1, 10};
    const int corners[9] = {1, 1, 0, 8, 1, 1, 1, 8, 2};
    w.polygon(0, 16, 16, plane, corners);
    w.children(false, false);
    return str(w.b);
}

// A camera from eye to target for frames 10..20.
static std::string camera_Towards(const float eye[3], const float target[3])
{
    KeyBytes k;
    k.header(10, 20, 1);
    k.track("");
    k.key(eye[0], eye[1], eye[2], 0, 100);
    k.end();
    k.key(target[0], target[1], target[2], 0, 100);
    k.end();
    return str(k.b);
}

// Clipping a world triangle fits the rasteriser's arena, even where float
// rounding would otherwise grow it: a world that loads draws without ending
// the show. At the limit: a triangle cut by all four planes (7 cells).
TEST_F(SceneView, ClippedWorldTrianglesFitTheArena)
{
    EXPECT_EQ(raster_ClipBytes(3), 22 * 16 + 8 * 64) << "22 cells and 8 new vertices at most";
    EXPECT_LT(raster_ClipBytes(3), raster_ArenaBytes);
    const float around[9] = {-1000, -1000, 10, 1000, -1000, 10, 0, 1000, 10};
    const float origin[3] = {0, 0, 0}, ahead[3] = {0, 0, 10};
    pack({{"w.bsp", triangle_World(around)}, {"k.key", camera_Towards(origin, ahead)},
          {"map0000.png", grey_Png(16, 16, 100)}});
    ASSERT_EQ(init_Scene(0, "w.bsp", "k.key"), 1);
    std::fill(frame.begin(), frame.end(), 1);
    run_Scene(0, 15, 160, -160, frame.data(), 160, 100);
    for (int y = 2; y < 100; y++)
        for (int x = 2; x < 160; x++) ASSERT_EQ(frame[y * 160 + x], 100) << x << "," << y;

    // The world fuzzer's triangle: one vertex at z = -2e31.
    const float far[9] = {-4, 0, -2.0282410e31f, 4, 0, 4.5917748e-38f, 4, 3, -4};
    const float eye[3] = {2, 0.65234375f, -3}, target[3] = {3, 0.90234375f, -1};
    pack({{"w.bsp", triangle_World(far)}, {"k.key", camera_Towards(eye, target)},
          {"map0000.png", grey_Png(16, 16, 100)}});
    ASSERT_EQ(init_Scene(0, "w.bsp", "k.key"), 1);
    std::vector<unsigned char> small(64 * 48, 1);
    run_Scene(0, 15, 32, -32, small.data(), 64, 48);
    EXPECT_NE(std::count(small.begin(), small.end(), 100), 0) << "drawn";
}

TEST_F(SceneView, TinyTargetsStayInside)
{
    pack(stacked_Pack(stacked_World(), still_Camera()));
    ASSERT_EQ(init_Scene(0, "w.bsp", "k.key"), 1);
    for (int size : {0, 1, 2, 3}) {
        std::vector<unsigned char> px(size * size + 1, 9);
        run_Scene(0, 15, 160, -160, px.data(), size, size);
        EXPECT_EQ(px[size * size], 9) << size;
    }
}

TEST(WorldFile, CornersAndNodePolygonsInReadingOrder)
{
    // One node of four polygons (lightmaps 1..4) and a front child of one.
    // Each polygon's corner list holds corner 3, 2, 1 of the file; the node's
    // list holds the first polygon read, then the others last read first.
    WorldBytes w;
    w.header({0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1});
    const float plane[4] = {0, 0, -1, 1};
    for (int L = 1; L <= 4; L++) {
        const int c[9] = {10 * L + 1, 20, 0, 10 * L + 2, 21, L % 4, 10 * L + 3, 22, 3};
        w.polygon(L, 16, 8, plane, c);
    }
    w.children(true, false);
    const int c5[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    w.polygon(5, 16, 8, plane, c5);
    w.children(false, false);
    std::string bytes = str(w.b);
    World* world = read_Bytes(bytes);
    ASSERT_TRUE(world);
    std::vector<int> order;
    for (BspCell* cell = world->root->polygons; cell; cell = cell->next) order.push_back(cell->polygon->lightmap);
    EXPECT_EQ(order, (std::vector<int>{1, 4, 3, 2}));
    for (BspCell* cell = world->root->polygons; cell; cell = cell->next) {
        const int L = cell->polygon->lightmap;
        SCOPED_TRACE(L);
        std::vector<int> us, vs, indices;
        for (VertexRef* r = cell->polygon->corners; r; r = r->next) {
            us.push_back(r->u);
            vs.push_back(r->v);
            indices.push_back(r->vertex->index);
        }
        EXPECT_EQ(us, (std::vector<int>{10 * L + 3, 10 * L + 2, 10 * L + 1}));
        EXPECT_EQ(vs, (std::vector<int>{22, 21, 20}));
        EXPECT_EQ(indices, (std::vector<int>{3, L % 4, 0}));
    }
    ASSERT_TRUE(world->root->front);
    EXPECT_EQ(world->root->front->polygons->polygon->lightmap, 5);
    EXPECT_EQ(world->root->back, nullptr);
    free_World(world);
}

// Two triangles on the plane z = 10, seen from the origin on a 161 x 101
// frame, where sx = 80 + 16 x and sy = 50 - 16 y. Both are lit by one 32 x 8
// lightmap whose texel (column, row) holds column + 32 row, with corners
// placed so that u = sx + sy - 0.5 and v = (sx + 2 sy - 0.5) / 64 over the
// whole plane: pixel (c, r) shows column (c + r - 1) & 31 of row
// (c + 2 r - 1) / 64, half a texel from any texel's edge. The first triangle
// reaches far past the view and is cut by all four planes; the second lies
// inside it and is drawn over it.
class OddFrame : public SceneView {
protected:
    static const int W = 161, H = 101;
    std::vector<unsigned char> odd = std::vector<unsigned char>(W * H);

    static std::string world()
    {
        // Corners by screen position, in the order drawn (corner 3, 2, 1 of
        // the file), with u and v as the file holds them: draw_polygon moves
        // the second and third one texel toward each other, onto the plane's
        // values (184, -13 and 1576, 48; 166, 3 and 163, 4).
        struct Corner {
            float sx, sy;
            int u, v;
        } corners[6] = {
            {-999.5f, -1004, -2004, -47}, {1200.5f, -1016, 183, -14}, {80.5f, 1496, 1577, 49},
            {20.5f, 22, 42, 1},           {140.5f, 26, 167, 2},       {70.5f, 93, 162, 5},
        };
        std::vector<float> xyz;
        for (const Corner& c : corners) xyz.insert(xyz.end(), {(c.sx - 80) / 16, (50 - c.sy) / 16, 10});
        WorldBytes w;
        w.header(xyz);
        const float plane[4] = {0, 0, -1, 10};
        for (int t = 0; t < 2; t++) {
            const Corner* c = corners + 3 * t;
            const int file[9] = {c[2].u, c[2].v, 3 * t + 2, c[1].u, c[1].v, 3 * t + 1, c[0].u, c[0].v, 3 * t};
            w.polygon(0, 32, 8, plane, file);
        }
        w.children(false, false);
        return str(w.b);
    }
    static std::string lightmap()
    {
        uint8_t texels[32 * 8];
        for (int i = 0; i < 32 * 8; i++) texels[i] = (uint8_t)i;
        std::vector<uint8_t> png = tool_EncodePng(32, 8, 0, texels);
        return std::string(png.begin(), png.end());
    }
};

// The frustum's halves are 80.5 and 50.5 while the projection's are 80 and
// 50, so the planes keep 0.6 <= sx <= 160.4 and 0.6 <= sy <= 100.4: columns
// 1..160 of rows 1..100 are drawn, column 0 and row 0 keep the frame. After
// the path's range the last camera stays: its world-to-camera matrix is made
// again from the camera-to-world matrix before each frame scales it, so
// every frame draws the same.
TEST_F(OddFrame, TexelsFollowThePlaneInsideTheHalfPixelBounds)
{
    pack({{"w.bsp", world()}, {"k.key", camera_At(0)}, {"map0000.png", lightmap()}});
    ASSERT_EQ(init_Scene(0, "w.bsp", "k.key"), 1);
    for (float f : {10.0f, 25.0f, 26.0f}) {
        SCOPED_TRACE(f);
        std::fill(odd.begin(), odd.end(), 255);
        run_Scene(0, f, 160, -160, odd.data(), W, H);
        for (int r = 0; r < H; r++)
            for (int c = 0; c < W; c++) {
                int expect = r && c ? ((c + r - 1) & 31) + 32 * ((c + 2 * r - 1) / 64) : 255;
                ASSERT_EQ(odd[r * W + c], expect) << c << "," << r;
            }
    }
}
