// The scene renderer on scenes written by 3dswrite: camera, culling, the
// sort tree, the shade, frames in and out of range, and the intro itself.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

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
