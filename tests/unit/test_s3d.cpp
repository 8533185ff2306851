// The scene renderer on scenes written by 3dswrite: camera, culling, the
// sort tree, the shade, frames in and out of range, and the intro itself.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "raster09.h"
#include "s3d.h"
#include "scene3d_bytes.h"

namespace {

const int W = 640, H = 480;

struct Textures {
    std::vector<unsigned char> t[3];
    std::vector<unsigned char> frame = std::vector<unsigned char>(W * H);
    Textures()
    {
        for (int i = 0; i < 3; i++) t[i].assign(256 * 256, (unsigned char)(200 + 20 * i));
    }
    void init(int slot, const std::string& path)
    {
        s3d_Init(slot, path.c_str(), t[0].data(), t[1].data(), t[2].data(), frame.data());
    }
    int drawn() const
    {
        int n = 0;
        for (unsigned char p : frame) n += p != 0;
        return n;
    }
    void render(int slot, float f)
    {
        std::fill(frame.begin(), frame.end(), 0);
        s3d_Render(slot, f);
    }
};

std::string read_File(const std::string& path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A scene made in bytes, written where s3d_Init can read it.
std::string write_Bytes(const std::string& bytes, const std::string& name)
{
    std::string path = s3d_Dir() + "/" + name + ".3ds";
    std::ofstream f(path, std::ios::binary);
    f << bytes;
    return f ? path : "";
}

// A one-triangle mesh with corners given in the file's coordinates (z up).
std::string triangle_Block(const std::string& name, std::initializer_list<float> corners)
{
    MiniScene m;
    m.vertices = chunk(0x4110, Bytes().u16(3).floats(corners).b);
    return chunk(0x4000, Bytes().str(name).b + m.tri());
}

// Where the scene renderer puts an object's vertex: projected by the
// object's screen matrix as the rasteriser does for its faces.
void screen_Of(Object3DS* o, const Vertex3DS& p, float* sx, float* sy)
{
    RasterVertex v{};
    v.x = p.x, v.y = p.y, v.z = p.z;
    RasterCell c = {&v, nullptr};
    raster09::raster_SetObject(&o->world, o->planes);
    ASSERT_TRUE(raster09::raster_Visibility(&c));
    *sx = v.sx, *sy = v.sy;
}

// A floor of 2 by 2 cells at z = 0 and a camera at height `h` looking down.
std::string floor_Desc(float h)
{
    std::ostringstream d;
    d << "material a\ngrid floor a 100 2 1\nnode floor 0 65535\npos floor 0 0 0 0\nrot floor 0 0 0 0 1\n"
      << "camera c\neye 0 0 -150 " << h << "\nlook 0 0 0 0\n";
    return d.str();
}

TEST(S3D, ShadeTable)
{
    struct Case {
        float cosine;
        int shade;
    } cases[] = {{1, 0}, {-1, 0}, {0, 255}, {0.5f, 192}, {-0.5f, 192}, {0.1f, 255 - 2}};
    for (const Case& c : cases) EXPECT_EQ(s3d_Shade(c.cosine), c.shade) << c.cosine;
}

// Equal depths go right, greater ones left: in order, C (7) then A and B
// (both 5) in the order inserted.
TEST(S3D, SortTreeKeepsEqualDepthsInInsertionOrder)
{
    SortNode a{}, b{}, c{};
    a.depth = 5, b.depth = 5, c.depth = 7;
    SortNode* root = s3d_InsertFace(nullptr, &a);
    root = s3d_InsertFace(root, &b);
    root = s3d_InsertFace(root, &c);
    EXPECT_EQ(root, &a);
    EXPECT_EQ(a.right, &b);
    EXPECT_EQ(a.left, &c);
}

// The camera from the first key: eye (0, -150, h) and target 0 in the file
// are (0, h, -150) and 0 here; f = (0, -h, 150) / |.|, r = (-f.z, 0, f.x) / |.|.
TEST(S3D, CameraLooksAtItsTarget)
{
    Textures tx;
    std::string path = write_3DS(floor_Desc(150), "cam");
    ASSERT_FALSE(path.empty());
    tx.init(0, path);
    ASSERT_TRUE(s3d_Scenes[0]);
    Camera3DS* cam = &s3d_Scenes[0]->cameras[0];
    s3d_CameraMatrix(cam, 0);
    const Matrix& m = cam->camera;
    float s = std::sqrt(2.0f) / 2;
    EXPECT_NEAR(m[0], -1, 1e-6);   // right
    EXPECT_NEAR(m[2], 0, 1e-6);
    EXPECT_NEAR(m[8], 0, 1e-6);    // forward
    EXPECT_NEAR(m[9], -s, 1e-6);
    EXPECT_NEAR(m[10], s, 1e-6);
    EXPECT_NEAR(m[5], -s, 1e-6);   // up points down (screen rows grow downward)
    EXPECT_NEAR(m[13], 150, 1e-4);
    EXPECT_NEAR(m[14], -150, 1e-4);
    s3d_Free(0);
}

// Straight down along Y the right vector of the frame before stays.
TEST(S3D, CameraStraightDownKeepsTheLastRightVector)
{
    Camera3DS cam{};
    TrackKey eye{}, look{};
    eye.y = 100;   // above the target
    cam.position = {&eye, 1, 1, 1};
    cam.target = {&look, 1, 1, 1};
    init_Matrix(&cam.camera);
    cam.camera[0] = 0, cam.camera[2] = 1;   // last right vector (0, 0, 1)
    s3d_CameraMatrix(&cam, 0);
    const Matrix& m = cam.camera;
    EXPECT_EQ(m[0], 0);
    EXPECT_EQ(m[2], 1);
    EXPECT_NEAR(m[9], -1, 1e-6);   // forward: down
    for (int i = 0; i < 16; i++) EXPECT_TRUE(std::isfinite(m[i])) << i;
    // u = f x r = (0, -1, 0) x (0, 0, 1) = (-1, 0, 0)
    EXPECT_NEAR(m[4], -1, 1e-6);
    // An eye on its target keeps the whole matrix.
    look.y = 100;
    Matrix before = cam.camera;
    s3d_CameraMatrix(&cam, 0);
    EXPECT_EQ(memcmp(&before, &cam.camera, sizeof before), 0);
}

// The floor faces up: seen from above it is drawn; with the eye in its plane
// (n . e + d = 0) it is culled; from below, too.
TEST(S3D, FacesAreCulledWhenTheirPlaneDoesNotFaceTheEye)
{
    struct Case {
        float height;
        bool drawn;
    } cases[] = {{150, true}, {0, false}, {-150, false}};
    for (const Case& c : cases) {
        Textures tx;
        std::string path = write_3DS(floor_Desc(c.height), "floor");
        ASSERT_FALSE(path.empty());
        tx.init(0, path);
        ASSERT_TRUE(s3d_Scenes[0]);
        tx.render(0, 0);
        EXPECT_EQ(tx.drawn() > 0, c.drawn) << c.height;
        s3d_Free(0);
    }
}

// Looking down at 45 degrees the floor's cosine is 0.7071: shade
// 255 - trunc(0.5 * 255) = 128, so texel 200 becomes 72.
TEST(S3D, FloorIsShadedByTheViewAngle)
{
    Textures tx;
    for (auto& t : tx.t) std::fill(t.begin(), t.end(), 200);
    std::string path = write_3DS(floor_Desc(150), "shade");
    tx.init(0, path);
    ASSERT_TRUE(s3d_Scenes[0]);
    tx.render(0, 0);
    float c = std::sqrt(2.0f) / 2;
    int shade = 255 - (int)((double)(c * c) * 255.0);
    EXPECT_EQ(tx.frame[240 * W + 320], 200 - shade);
    s3d_Free(0);
}

// A turned parent with a turned child, seen by the camera at (0, 0, -10)
// looking along z (file: eye (0, -10, 0)); x goes right and y up on screen:
// sx = 320 + 576 x / (z + 10), sy = 240 - 576 y / (z + 10).
// Both meshes are the triangle A (1, 0, 0), B (0, 1, 0), C (0, 0, 1).
// Parent: rest pose 90 degrees about the file's y, our z: (x, y, z) ->
// (-y, x, z); key position (1, 1, 0).
// Child: rest pose 90 degrees about x: (x, y, z) -> (x, -z, y); its second
// rotation key turns 120 degrees about z, at frame 15 of 0 .. 20 three
// quarters of it: (x, y, z) -> (-y, x, z); key position (0, 2, 0) from the
// parent. World = rest pose x keys x parent's world:
//   A -> (1, 0, 0) -> (0, 3, 0) -> (-3, 0, 0) -> (-2, 1, 0)
//   B -> (0, 0, 1) -> (0, 2, 1) -> (-2, 0, 1) -> (-1, 1, 1)
//   C -> (0, -1, 0) -> (1, 2, 0) -> (-2, 1, 0) -> (-1, 2, 0)
// and the parent's own A, B, C land on (1, 2, 0), (0, 1, 0), (1, 1, 1).
TEST(S3D, ChildIsPlacedByItsRestPoseKeysAndParent)
{
    const float quarter = (float)M_PI / 2;
    std::initializer_list<float> abc = {1, 0, 0, 0, 0, 1, 0, 1, 0};   // file order x, y, z: our y is their z
    MiniScene m;
    m.vertices = chunk(0x4110, Bytes().u16(3).floats(abc).b);
    m.rotation = track(0xB021, 1, key(0, {quarter, 0, 1, 0}));
    m.position = track(0xB020, 1, key(0, {1, 0, 1}));
    m.objects = triangle_Block("child", abc);
    m.nodes = chunk(0xB002, chunk(0xB030, Bytes().u16(1).b) +
                                chunk(0xB010, Bytes().str("child").u32(0).u16(0).b) +
                                track(0xB020, 1, key(0, {0, 0, 2})) +
                                track(0xB021, 2, key(0, {quarter, 1, 0, 0}) + key(20, {2 * (float)M_PI / 3, 0, 1, 0})));
    std::string path = write_Bytes(m.bytes(), "child");
    ASSERT_FALSE(path.empty());
    Textures tx;
    tx.init(0, path);
    Scene3DS* s = s3d_Scenes[0];
    ASSERT_TRUE(s);
    ASSERT_EQ(s->objectCount, 2);
    tx.render(0, 15);
    const float tenth = 57.6f, eleventh = 576.0f / 11;
    struct Case {
        int object, vertex;
        float sx, sy;
    } cases[] = {
        {0, 0, 320 + tenth, 240 - 2 * tenth},    {0, 1, 320, 240 - tenth},
        {0, 2, 320 + eleventh, 240 - eleventh},  {1, 0, 320 - 2 * tenth, 240 - tenth},
        {1, 1, 320 - eleventh, 240 - eleventh}, {1, 2, 320 - tenth, 240 - 2 * tenth},
    };
    for (const Case& c : cases) {
        Object3DS* o = &s->objects[c.object];
        float sx = NAN, sy = NAN;
        screen_Of(o, o->vertices[c.vertex], &sx, &sy);
        EXPECT_NEAR(sx, c.sx, 1e-3) << o->name << " " << c.vertex;
        EXPECT_NEAR(sy, c.sy, 1e-3) << o->name << " " << c.vertex;
    }
    s3d_Free(0);
}

// The shade's cosine is the face normal against the viewing direction, both
// in object space. A wall with normal -x, its rest pose turned 60 degrees
// about y: normal (-cos 60, 0, sin 60) in the world. The camera looks at it
// from 30 degrees above: direction (0, -sin 30, cos 30). Cosine
// sin 60 cos 30 = 0.75, shade 255 - trunc(0.5625 * 255) = 112, so texel 200
// becomes 88 at the centre, where the wall crosses the line of sight.
TEST(S3D, ShadeTakesTheViewingDirectionInObjectSpace)
{
    MiniScene m;
    // Wall corners (0, -2, -2), (0, -2, 2), (0, 2, 0), in the file's order x, z, y.
    m.vertices = chunk(0x4110, Bytes().u16(3).floats({0, -2, -2, 0, 2, -2, 0, 0, 2}).b);
    m.rotation = track(0xB021, 1, key(0, {(float)M_PI / 3, 0, 0, 1}));
    float height = 5, back = 5 * std::sqrt(3.0f);
    m.cameraTracks = chunk(0xB003, chunk(0xB010, Bytes().str("cam").u32(0).u16(0xFFFF).b) +
                                       track(0xB020, 1, key(0, {0, -back, height}))) +
                     chunk(0xB004, chunk(0xB010, Bytes().str("cam").u32(0).u16(0xFFFF).b) +
                                       track(0xB020, 1, key(0, {0, 0, 0})));
    std::string path = write_Bytes(m.bytes(), "wall");
    ASSERT_FALSE(path.empty());
    Textures tx;
    tx.init(0, path);
    ASSERT_TRUE(s3d_Scenes[0]);
    tx.render(0, 0);
    float cosine = std::sin((float)M_PI / 3) * std::cos((float)M_PI / 6);
    int shade = 255 - (int)((double)(cosine * cosine) * 255.0);
    EXPECT_EQ(shade, 112);
    EXPECT_EQ(tx.frame[240 * W + 320], 200 - shade);
    s3d_Free(0);
}

// Makes the mesh of `m` a triangle facing the camera at (0, 0, -10) that
// looks along z, in material `material`, with its corners at (x, y) =
// (-s, -s), (s, -s), (0, s) and object z `z`; the file's order is x, z, y.
void facing_Triangle(MiniScene& m, const std::string& material, float s, float z)
{
    m.vertices = chunk(0x4110, Bytes().u16(3).floats({-s, z, -s, s, z, -s, 0, z, s}).b);
    m.faces = chunk(0x4120, Bytes().u16(1).u16(0).u16(1).u16(2).u16(0).b +
                                chunk(0x4130, Bytes().str(material).u16(1).u16(0).b));
}

// A face's depth is the sum of its corners' view z: each corner's own part
// plus its object's place once per corner. Object "tri" stands at view z
// 20 with its face 10 further back, object "far" at view z 32 with its face
// at its origin: sums 3 (10 + 20) = 90 and 3 (0 + 32) = 96, so "tri" is
// painted over "far". With the place added once they would sum 50 and 32,
// twice 70 and 64, and "far" would cover "tri". Both faces face the eye
// (shade 0), "tri" in the first texture (200), "far", larger, in the
// second (220).
TEST(S3D, FaceDepthAddsTheObjectsPlaceAtEveryCorner)
{
    MiniScene m, far;
    m.materials = chunk(0xAFFF, chunk(0xA000, Bytes().str("m").b)) + chunk(0xAFFF, chunk(0xA000, Bytes().str("n").b));
    facing_Triangle(m, "m", 5, 10);
    m.position = track(0xB020, 1, key(0, {0, 20 - 10, 0}));
    facing_Triangle(far, "n", 10, 0);
    m.objects = chunk(0x4000, Bytes().str("far").b + far.tri());
    m.nodes = chunk(0xB002, chunk(0xB030, Bytes().u16(1).b) + chunk(0xB010, Bytes().str("far").u32(0).u16(0xFFFF).b) +
                                track(0xB020, 1, key(0, {0, 32 - 10, 0})) + track(0xB021, 1, key(0, {0, 0, 0, 1})));
    std::string path = write_Bytes(m.bytes(), "depths");
    ASSERT_FALSE(path.empty());
    Textures tx;
    tx.init(0, path);
    ASSERT_TRUE(s3d_Scenes[0]);
    ASSERT_EQ(s3d_Scenes[0]->objectCount, 2);
    tx.render(0, 0);
    // The centre lies in both; 110 rows below it (y -6.1 at view z 32) only
    // "far" is seen: "tri" reaches down to row 240 + 576 * 5 / 30 = 336.
    EXPECT_EQ(tx.frame[240 * W + 320], 200) << "the near face on top";
    EXPECT_EQ(tx.frame[350 * W + 320], 220) << "the far face around it";
    s3d_Free(0);
}

TEST(S3D, EmptySlotDrawsNothing)
{
    Textures tx;
    tx.init(1, "/nonexistent/scene.3ds");
    EXPECT_EQ(s3d_Scenes[1], nullptr);
    tx.render(1, 0);
    tx.render(99, 0);
    tx.render(-1, 0);
    EXPECT_EQ(tx.drawn(), 0);
}

// The pool is sized by the first scene; a larger scene later grows it, and
// renders exactly as when it comes first.
TEST(S3D, PoolGrowsForALargerScene)
{
    std::string small = write_3DS(floor_Desc(150), "small");
    std::string big = write_3DS(read_File(MORVEK_SOURCE_DIR "/shows/vendriluk/lepo1.txt"), "big");
    ASSERT_FALSE(small.empty());
    ASSERT_FALSE(big.empty());
    Textures a, b;
    a.init(0, big);
    a.render(0, 42);
    std::vector<unsigned char> first = a.frame;
    s3d_Free(0);
    b.init(0, small);
    b.init(1, big);
    b.render(1, 42);
    EXPECT_EQ(b.frame, first);
    s3d_Free(1);
    s3d_Free(0);
}

// The intro: every frame of its ten seconds draws, the picture moves, and a
// negative frame shows the objects as at frame 0 with the camera of its
// (clamped) first key: the same picture as frame 0.
TEST(S3D, IntroMovesForTenSeconds)
{
    std::string path = write_3DS(read_File(MORVEK_SOURCE_DIR "/shows/vendriluk/lepo1.txt"), "intro");
    ASSERT_FALSE(path.empty());
    Textures tx;
    tx.init(0, path);
    Scene3DS* s = s3d_Scenes[0];
    ASSERT_TRUE(s);
    EXPECT_GE(s->objectCount, 5);
    EXPECT_GE(s->materialCount, 3);
    ASSERT_TRUE(s->root);
    std::vector<unsigned char> previous;
    for (int f = 0; f <= 100; f += 5) {
        tx.render(0, (float)f);
        EXPECT_GT(tx.drawn(), W * H / 20) << f;
        if (f > 0 && f < 100) {
            EXPECT_NE(tx.frame, previous) << f;
        }
        previous = tx.frame;
    }
    tx.render(0, 0);
    std::vector<unsigned char> zero = tx.frame;
    tx.render(0, -5);
    EXPECT_EQ(tx.frame, zero);
    s3d_Free(0);
}

// The intro's hierarchy: the moons are children of the ring, and the pebble
// of the first moon.
TEST(S3D, ChildrenFollowTheirParents)
{
    std::string path = write_3DS(read_File(MORVEK_SOURCE_DIR "/shows/vendriluk/lepo1.txt"), "tree");
    Scene3DS* s = load_3DS(path.c_str());
    ASSERT_TRUE(s);
    const Object3DS* ring = nullptr;
    for (HierNode* n = s->root; n; n = n->sibling)
        if (std::string(n->object->name) == "ring") {
            ring = n->object;
            ASSERT_TRUE(n->child);
            EXPECT_STREQ(n->child->object->name, "moon1");
            ASSERT_TRUE(n->child->child);
            EXPECT_STREQ(n->child->child->object->name, "pebble");
            ASSERT_TRUE(n->child->sibling);
            EXPECT_STREQ(n->child->sibling->object->name, "moon2");
        }
    EXPECT_TRUE(ring);
    free_3DS(s);
}

}  // namespace
