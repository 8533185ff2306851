// The 3DS reader: chunk walking, what each handler stores, the post-pass,
// and damaged files refused without a fault.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "scene3d_bytes.h"

namespace {

struct SceneFree {
    void operator()(Scene3DS* s) const { free_3DS(s); }
};
using ScenePtr = std::unique_ptr<Scene3DS, SceneFree>;

ScenePtr load(const MiniScene& m)
{
    return ScenePtr(load_Bytes(m.bytes()));
}

TEST(Load3DS, MiniSceneLoads)
{
    ScenePtr s = load(MiniScene());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->objectCount, 1);
    EXPECT_EQ(s->cameraCount, 1);
    EXPECT_EQ(s->materialCount, 1);
    EXPECT_EQ(s->faceCount, 1);
    EXPECT_STREQ(s->objects[0].name, "tri");
    EXPECT_STREQ(s->cameras[0].name, "cam");
    EXPECT_EQ(s->objects[0].faces[0].material, 0);
    ASSERT_TRUE(s->root);
    EXPECT_EQ(s->root->object, &s->objects[0]);
}

TEST(Load3DS, FileWithoutChunksHasNoCameraAndIsRefused)
{
    EXPECT_EQ(load_3DS_Memory("", 0), nullptr);
    EXPECT_EQ(load_Bytes(chunk(0x4D4D, "")), nullptr);
    EXPECT_EQ(load_3DS("/nonexistent/scene.3ds"), nullptr);
}

// Vertex (11, 22, 33) with pivot (10, 20, 30): y and z exchanged, then the
// pivot (also exchanged) subtracted. Mapping (0.25, 0.25) keeps u, flips v.
TEST(Load3DS, VerticesSwapYZAndMoveIntoObjectSpace)
{
    MiniScene m;
    m.vertices = chunk(0x4110, Bytes().u16(3).floats({11, 22, 33, 12, 20, 30, 10, 21, 30}).b);
    m.matrix = chunk(0x4160, Bytes().floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30}).b);
    m.mapping = chunk(0x4140, Bytes().u16(1).floats({0.25f, 0.25f}).b);
    ScenePtr s = load(m);
    ASSERT_TRUE(s);
    const Vertex3DS& v = s->objects[0].vertices[0];
    EXPECT_FLOAT_EQ(v.x, 1);
    EXPECT_FLOAT_EQ(v.y, 3);
    EXPECT_FLOAT_EQ(v.z, 2);
    EXPECT_FLOAT_EQ(v.u, 0.25f);
    EXPECT_FLOAT_EQ(v.v, 0.75f);
    EXPECT_EQ(s->objects[0].vertices[2].index, 2);
}

// Corners a, b, c are stored as c1 = a, c2 = c, c3 = b; the plane normal is
// (c3 - c1) x (c2 - c1) normalised. Triangle (0,0,0), (1,0,0), (0,1,0) in the
// file is (0,0,0), (1,0,0), (0,0,1) here: (1,0,0) x (0,0,1) = (0,-1,0).
TEST(Load3DS, FaceCornersAndPlane)
{
    ScenePtr s = load(MiniScene());
    ASSERT_TRUE(s);
    const Object3DS& o = s->objects[0];
    const Face3DS& f = o.faces[0];
    EXPECT_EQ(f.c1, &o.vertices[0]);
    EXPECT_EQ(f.c2, &o.vertices[2]);
    EXPECT_EQ(f.c3, &o.vertices[1]);
    EXPECT_FLOAT_EQ(f.nx, 0);
    EXPECT_FLOAT_EQ(f.ny, -1);
    EXPECT_FLOAT_EQ(f.nz, 0);
    EXPECT_FLOAT_EQ(f.d, 0);
}

TEST(Load3DS, ZeroAreaFaceGetsTheZeroPlane)
{
    MiniScene m;
    m.vertices = chunk(0x4110, Bytes().u16(3).floats({0, 0, 0, 1, 1, 1, 2, 2, 2}).b);
    ScenePtr s = load(m);
    ASSERT_TRUE(s);
    const Face3DS& f = s->objects[0].faces[0];
    EXPECT_EQ(f.nx, 0);
    EXPECT_EQ(f.ny, 0);
    EXPECT_EQ(f.nz, 0);
    EXPECT_EQ(f.d, 0);
}

// Unknown ids, ignored rows (BoxMap, Dummy name) and containers whose
// handler reads data before the sub-chunks are all walked by length.
TEST(Load3DS, UnknownAndIgnoredChunksAreSkippedByLength)
{
    MiniScene m;
    m.meshExtra = chunk(0x1234, "garbage!") + chunk(0x4190, std::string(40, '\x41')) +
                  chunk(0xA200, Bytes().add(chunk(0xA300, Bytes().str("x.png").b)).b);
    m.objects = chunk(0x4000, Bytes().str("lamp").b + chunk(0x4600, Bytes().floats({1, 2, 3}).b +
                                                                        chunk(0x4610, std::string(20, '\0'))));
    m.nodes = chunk(0xB002, chunk(0xB011, "dummy") + chunk(0xB013, std::string(12, '\0')));
    ScenePtr s = load(m);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->objectCount, 1);   // a light is no mesh
    EXPECT_EQ(s->objects[0].faceCount, 1);
}

// Smoothings reads four bytes per face of the last Face list whatever its
// length says; the walker then goes on at the chunk's end.
TEST(Load3DS, SmoothingsFollowTheLastFaceCount)
{
    MiniScene m;
    m.meshExtra = chunk(0x4150, "") + chunk(0x1234, "four");   // reads into the next chunk, then seeks back
    EXPECT_TRUE(load(m));
    // Last in the file, the four bytes of the one face are missing or present.
    std::string good = MiniScene().bytes();
    ScenePtr ok(load_Bytes(good + chunk(0x4150, "") + chunk(0x1234, "")));
    EXPECT_TRUE(ok);
    EXPECT_EQ(load_Bytes(good + chunk(0x4150, "")), nullptr);
    EXPECT_EQ(load_Bytes(good + chunk(0x4150, "abc")), nullptr);   // three bytes are too few   // three bytes are too few
}

TEST(Load3DS, FramesAndKeyCountsKeepTheirLow16Bits)
{
    MiniScene m;
    m.position = track(0xB020, 0x10002, key(0x10000 + 5, {1, 2, 3}) + key(20, {4, 5, 6}));
    ScenePtr s = load(m);
    ASSERT_TRUE(s);
    const Track3DS& t = s->objects[0].position;
    ASSERT_EQ(t.count, 2);
    EXPECT_EQ(t.keys[0].frame, 5);
    EXPECT_EQ(t.keys[1].frame, 20);
    EXPECT_FLOAT_EQ(t.keys[0].y, 3);   // (x, z, y)
    EXPECT_FLOAT_EQ(t.keys[0].z, 2);
    EXPECT_EQ(t.loop, 1);
    EXPECT_EQ(t.loop2, 1);
}

TEST(Load3DS, KeyHeaderFloatsOfFlagBits0To2AreDropped)
{
    MiniScene m;
    m.position = track(0xB020, 2, key(0, {1, 2, 3}, 0x7) + key(10, {4, 5, 6}, 0x2));
    ScenePtr s = load(m);
    ASSERT_TRUE(s);
    const TrackKey& k = s->objects[0].position.keys[1];
    EXPECT_FLOAT_EQ(k.x, 4);
    EXPECT_EQ(k.tension, 0);
    EXPECT_EQ(k.continuity, 0);
    EXPECT_EQ(k.bias, 0);
    EXPECT_EQ(k.easeto, 0);
    for (unsigned flags : {0x8u, 0x10u}) {   // ease to / from: not supported
        m.position = track(0xB020, 1, key(0, {1, 2, 3}, flags));
        EXPECT_FALSE(load(m)) << flags;
    }
}

// A rotation of angle a about the file's (0, 0, 1) becomes angle -a about
// (0, 1, 0): the quaternion (cos(-a/2), 0, sin(-a/2), 0). The first key is
// reset to no rotation, so the second one shows it.
TEST(Load3DS, RotationKeyAboutZBecomesNegatedAboutY)
{
    MiniScene m;
    float a = 0.8f;
    m.rotation = track(0xB021, 2, key(0, {0, 0, 0, 1}) + key(10, {a, 0, 0, 1}));
    ScenePtr s = load(m);
    ASSERT_TRUE(s);
    const TrackKey& k = s->objects[0].rotation.keys[1];
    EXPECT_FLOAT_EQ(k.angle, -a);
    EXPECT_EQ(k.ax, 0);
    EXPECT_EQ(k.ay, 1);
    EXPECT_EQ(k.az, 0);
    EXPECT_NEAR(k.w, std::cos(-a / 2), 1e-6);
    EXPECT_NEAR(k.y, std::sin(-a / 2), 1e-6);
    const TrackKey& k0 = s->objects[0].rotation.keys[0];
    EXPECT_EQ(k0.w, 1);
    EXPECT_EQ(k0.angle, 0);
}

// The first rotation key is the rest orientation: it goes into the base as
// the transpose of its matrix. A quarter turn about the file's z axis.
TEST(Load3DS, FirstRotationKeyBecomesTheBase)
{
    MiniScene m;
    float a = (float)M_PI / 2;
    m.rotation = track(0xB021, 1, key(0, {a, 0, 0, 1}));
    ScenePtr s = load(m);
    ASSERT_TRUE(s);
    // q = (cos(-a/2), 0, sin(-a/2), 0): R row 0 = (1 - 2y^2, 0, -2wy) = (0, 0, 1)
    // and row 2 = (2wy, 0, 1 - 2y^2) = (-1, 0, 0); base = R transposed.
    const Matrix& b = s->objects[0].base;
    EXPECT_NEAR(b[0], 0, 1e-6);
    EXPECT_NEAR(b[2], -1, 1e-6);
    EXPECT_NEAR(b[8], 1, 1e-6);
    EXPECT_NEAR(b[5], 1, 1e-6);
    EXPECT_EQ(b[15], 1);
}

TEST(Load3DS, TopLevelObjectsAreSiblingsAndChildrenFollowParents)
{
    MiniScene m;
    m.objects = object_Block("b") + object_Block("c") + object_Block("d");
    m.nodes = object_Node("b", 1, 0xFFFF) + object_Node("c", 2, 0) + object_Node("d", 3, 0xFFFF);
    ScenePtr s = load(m);
    ASSERT_TRUE(s);
    HierNode* r = s->root;
    ASSERT_TRUE(r);
    EXPECT_STREQ(r->object->name, "tri");
    ASSERT_TRUE(r->child);
    EXPECT_STREQ(r->child->object->name, "c");
    ASSERT_TRUE(r->sibling);
    EXPECT_STREQ(r->sibling->object->name, "b");
    ASSERT_TRUE(r->sibling->sibling);
    EXPECT_STREQ(r->sibling->sibling->object->name, "d");
    EXPECT_EQ(r->sibling->sibling->sibling, nullptr);
    for (int i = 0; i < s->objectCount; i++) EXPECT_EQ(s->objects[i].parent, -1);
}

TEST(Load3DS, LongNamesKeep63Characters)
{
    MiniScene m;
    std::string longName(70, 'n');
    // The 64th character is consumed; the rest of the name is read as the
    // following data, so the Object Block's sub-chunks start after it.
    m.objects = chunk(0x4000, longName.substr(0, 64) + chunk(0x4100, m.vertices + m.mapping + m.faces + m.matrix));
    m.nodes = object_Node(longName.substr(0, 63), 1, 0xFFFF);
    ScenePtr s = load(m);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->objectCount, 2);
    EXPECT_EQ(std::string(s->objects[1].name), longName.substr(0, 63));
    EXPECT_EQ(s->objects[1].id, 1);
}

// Damaged or unsupported files give null, never a fault.
TEST(Load3DS, DamagedFilesAreRefused)
{
    struct Case {
        const char* what;
        void (*damage)(MiniScene&);
    } cases[] = {
        {"corner index out of range",
         [](MiniScene& m) { m.faces = chunk(0x4120, Bytes().u16(1).u16(0).u16(1).u16(3).u16(0).b); }},
        {"face material index out of range",
         [](MiniScene& m) {
             m.faces = chunk(0x4120, Bytes().u16(1).u16(0).u16(1).u16(2).u16(0).b +
                                         chunk(0x4130, Bytes().str("m").u16(1).u16(1).b));
         }},
        {"more mappings than vertices",
         [](MiniScene& m) { m.mapping = chunk(0x4140, Bytes().u16(4).floats({0, 0, 1, 0, 0, 1, 1, 1}).b); }},
        {"vertex count larger than its chunk",
         [](MiniScene& m) { m.vertices = chunk(0x4110, Bytes().u16(300).floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).b); }},
        {"key count larger than its chunk",
         [](MiniScene& m) { m.position = track(0xB020, 1000, key(0, {0, 0, 0})); }},
        {"a second vertex list", [](MiniScene& m) { m.meshExtra = m.vertices; }},
        {"no rotation keys", [](MiniScene& m) { m.rotation = ""; }},
        {"no camera", [](MiniScene& m) { m.camera = ""; }},
        {"chunk length 0", [](MiniScene& m) { m.meshExtra = Bytes().u16(0x1234).u32(0).b; }},
        {"singular mesh matrix",
         [](MiniScene& m) { m.matrix = chunk(0x4160, std::string(48, '\0')); }},
    };
    for (const Case& c : cases) {
        MiniScene m;
        c.damage(m);
        EXPECT_FALSE(load(m)) << c.what;
    }
}

// A scene whose only mesh has a parent that is no mesh has no top level.
TEST(Load3DS, SceneWithoutTopLevelObjectIsRefused)
{
    MiniScene m;
    m.nodes = "";
    std::string b = m.bytes();
    size_t at = b.find(std::string("tri\0", 4), b.find(std::string("\x10\xB0", 2)));
    ASSERT_NE(at, std::string::npos);
    b[at + 4 + 4] = 5;   // parent id 0xFFFF -> 0xFF05
    EXPECT_EQ(load_Bytes(b), nullptr);
}

TEST(Load3DS, ListsBeforeTheirTriMeshAreRefused)
{
    MiniScene m;
    m.meshFirst = chunk(0x1234, "x");
    EXPECT_TRUE(load(m));
    for (const std::string& list : {m.vertices, m.faces, m.mapping, m.matrix}) {
        m.meshFirst = list;
        EXPECT_FALSE(load(m));
    }
}

// Every prefix of a good file is refused or loaded, never read past.
TEST(Load3DS, EveryTruncationIsSafe)
{
    MiniScene m;
    m.objects = object_Block("b");
    m.nodes = object_Node("b", 1, 0);
    std::string b = m.bytes();
    ASSERT_TRUE(ScenePtr(load_Bytes(b)));
    for (size_t n = 0; n < b.size(); n++) free_3DS(load_Bytes(b.substr(0, n)));
}

TEST(Load3DS, ReadKeyKeepsTheLow16BitsOfTheFrame)
{
    std::string k = key(0x12345, {}, 0x5);
    FILE* f = fmemopen(k.data(), k.size(), "rb");
    uint16_t frame = 0;
    EXPECT_EQ(c3ds_ReadKey(f, &frame), 1);
    EXPECT_EQ(frame, 0x2345);
    EXPECT_EQ(ftell(f), 6 + 8);   // two floats for bits 0 and 2
    EXPECT_EQ(c3ds_ReadKey(f, &frame), -1);
    fclose(f);
}

}  // namespace
