// The 3DS reader: chunk walking, what each handler stores, the post-pass,
// and damaged files refused without a fault.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
        {"skipped track's key count larger than its chunk, zeros after it",
         [](MiniScene& m) {
             m.nodes = chunk(0xB002, track(0xB022, 1000, "")) + chunk(0x1234, std::string(1000 * 18, '\0'));
         }},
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

// A chunk that claims to run past the chunk holding it ends with its
// holder: what follows is read once, by the holder's own parent. Here an
// Object Mesh at the end of the Main chunk claims the Object Block and the
// keyframer node that follow the Main chunk.
TEST(Load3DS, ChunkEndsWithTheChunkHoldingIt)
{
    std::string after = object_Block("b") + object_Node("b", 1, 0xFFFF);
    std::string main = MiniScene().bytes().substr(6) + Bytes().u16(0x3D3D).u32(6 + (uint32_t)after.size()).b;
    ScenePtr s(load_Bytes(chunk(0x4D4D, main) + after));
    ASSERT_TRUE(s);
    ASSERT_EQ(s->objectCount, 2);
    EXPECT_STREQ(s->objects[1].name, "b");
    EXPECT_EQ(s->objects[1].id, 1);
}

// Loads the bytes in a child process that an alarm stops after `seconds`:
// 1 loaded, 0 refused, -1 stopped or crashed. *ms is the processor time it
// took, which other work on the machine does not stretch.
int load_In_Child(const std::string& b, unsigned seconds, long* ms)
{
    pid_t pid = fork();
    if (pid == 0) {
        alarm(seconds);
        _exit(load_Bytes(b) ? 1 : 0);
    }
    int status = 0;
    struct rusage use {};
    wait4(pid, &status, 0, &use);
    *ms = (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000L + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// 31 pieces of 12 bytes: a Main chunk of length 12 holding the header of an
// Object Mesh whose length runs to the end of the file.
std::string nested_Past_Parents()
{
    std::string b;
    for (uint32_t at = 0; at < 372; at += 12) b += Bytes().u16(0x4D4D).u32(12).u16(0x3D3D).u32(372 - at - 6).b;
    return b;
}

// Main chunks nested `depth` deep, each exactly holding the next.
std::string nested_Deep(uint32_t depth)
{
    std::string b;
    for (uint32_t i = 0; i < depth; i++) b += Bytes().u16(0x4D4D).u32(6 * (depth - i)).b;
    return b;
}

// `count` copies of a chunk inside the one-triangle mesh, then `pad` bytes
// for the last copy to read into. With `faces`, the mesh has that many
// faces (all on vertex 0).
std::string repeated_In_Mesh(const std::string& one, int count, size_t pad, unsigned faces = 1)
{
    MiniScene m;
    Bytes list;
    list.u16(faces);
    for (unsigned i = 0; i < faces; i++) list.u16(0).u16(i == 0).u16(2 * (i == 0)).u16(0);
    m.faces = chunk(0x4120, list.b);
    for (int i = 0; i < count; i++) m.meshExtra += one;
    m.meshExtra += chunk(0x1234, std::string(pad, '\0'));
    return m.bytes();
}

// Nesting costs no more than the bytes it takes: a chunk is not walked
// again by its parent, and nesting is not followed past a fixed depth. A
// walk that went either way would still be busy when the alarm comes.
TEST(Load3DS, NestingIsWalkedOnce)
{
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"31 chunks each claiming the rest of the file", nested_Past_Parents()},
        {"a million nested chunks", nested_Deep(1000000)},
    };
    for (const Case& c : cases) {
        long ms = 0;
        EXPECT_EQ(load_In_Child(c.bytes, 5, &ms), 0) << c.what;   // refused, having no camera
    }
}

// A run skipped by a count in the file (four bytes per face for
// Smoothings, two per flag word for Vertex flags) is passed over, not read:
// chunks whose runs reach far past them cost about what chunks of the same
// size with nothing to skip cost.
TEST(Load3DS, SkippedRunsAreNotReadAgain)
{
    struct Case {
        const char* what;
        std::string bytes, plain;
    } cases[] = {
        {"Smoothings of 65535 faces, 100000 times",
         repeated_In_Mesh(chunk(0x4150, ""), 100000, 4 * 65535, 65535),
         repeated_In_Mesh(chunk(0x1234, ""), 100000, 4 * 65535, 65535)},
        {"Vertex flags of count 65535, 100000 times",
         repeated_In_Mesh(chunk(0x4111, Bytes().u16(65535).b), 100000, 2 * 65535),
         repeated_In_Mesh(chunk(0x1234, Bytes().u16(65535).b), 100000, 2 * 65535)},
    };
    for (const Case& c : cases) {
        long ms = 0, plainMs = 0;
        ASSERT_EQ(load_In_Child(c.plain, 20, &plainMs), 1) << c.what;
        EXPECT_EQ(load_In_Child(c.bytes, 20, &ms), 1) << c.what;
        EXPECT_LT(ms, 3 * plainMs + 100) << c.what << " against " << plainMs << " ms";
    }
}

// Scenes of `n` named records and as many chunks that refer to them by
// name: materials and Face material chunks naming none of them, cameras
// and their tracks, and top-level objects (a mesh holding only its matrix)
// and their keyframer nodes.
std::string materials_And_References(int n)
{
    MiniScene m;
    std::string names;
    for (int i = 0; i < n; i++) names += chunk(0xA000, Bytes().str("m" + std::to_string(i)).b);
    m.materials = chunk(0xAFFF, names + m.materials);
    for (int i = 0; i < n; i++) m.meshExtra += chunk(0x4130, Bytes().str("none").u16(0).b);
    return m.bytes();
}

std::string cameras_And_Tracks(int n)
{
    MiniScene m;
    for (int i = 0; i < n; i++) {
        std::string name = "c" + std::to_string(i);
        m.objects += chunk(0x4000, Bytes().str(name).b + chunk(0x4700, std::string(32, '\0')));
        m.nodes += chunk(0xB003, chunk(0xB010, Bytes().str(name).u32(0).u16(0xFFFF).b));
    }
    return m.bytes();
}

std::string objects_And_Nodes(int n)
{
    MiniScene m;
    for (int i = 0; i < n; i++) {
        std::string name = "o" + std::to_string(i);
        m.objects += chunk(0x4000, Bytes().str(name).b + chunk(0x4100, m.matrix));
        m.nodes += chunk(0xB002, chunk(0xB030, Bytes().u16(i + 1).b) +
                                     chunk(0xB010, Bytes().str(name).u32(0).u16(0xFFFF).b) +
                                     track(0xB021, 1, key(0, {0, 0, 0, 1})));
    }
    return m.bytes();
}

// Records are found by name, and the hierarchy is built, at a cost that
// grows with their number, not with its square: four times the records
// take about four times as long.
TEST(Load3DS, NamesAndHierarchyCostInProportionToTheirCount)
{
    struct Case {
        const char* what;
        std::string (*scene)(int);
    } cases[] = {
        {"materials", materials_And_References},
        {"cameras", cameras_And_Tracks},
        {"objects", objects_And_Nodes},
    };
    for (const Case& c : cases) {
        long ms = 0, fourMs = 0;
        ASSERT_EQ(load_In_Child(c.scene(8000), 20, &ms), 1) << c.what;
        ASSERT_EQ(load_In_Child(c.scene(32000), 20, &fourMs), 1) << c.what;
        EXPECT_LT(fourMs, 8 * ms + 50) << c.what << ": " << ms << " ms for 8000";
    }
}

// Node ids may repeat; each object still hangs where the first free object
// for its parent id is taken, children before the next sibling. Objects
// a (node 5, top level), b (node 5, parent 5) and c (node 7, parent 5):
// a's child is the first object of parent 5, b; b's own child is the next
// one of parent 5, c; nothing is left for b's sibling.
TEST(Load3DS, RepeatedNodeIdsHangInFileOrder)
{
    MiniScene m;
    m.objects = object_Block("a") + object_Block("b") + object_Block("c");
    m.nodes = object_Node("a", 5, 0xFFFF) + object_Node("b", 5, 5) + object_Node("c", 7, 5);
    ScenePtr s = load(m);
    ASSERT_TRUE(s);
    HierNode* a = s->root->sibling;
    ASSERT_TRUE(a);
    EXPECT_STREQ(a->object->name, "a");
    ASSERT_TRUE(a->child);
    EXPECT_STREQ(a->child->object->name, "b");
    EXPECT_EQ(a->child->sibling, nullptr);
    ASSERT_TRUE(a->child->child);
    EXPECT_STREQ(a->child->child->object->name, "c");
    EXPECT_EQ(a->sibling, nullptr);
}

// The renderer walks the hierarchy 64 levels deep: a chain of objects
// under the top-level one loads with 64 levels and is refused with 65.
TEST(Load3DS, HierarchyOfMoreThan64LevelsIsRefused)
{
    for (int levels : {64, 65}) {
        MiniScene m;
        for (int i = 1; i < levels; i++) {
            m.objects += object_Block("o" + std::to_string(i));
            m.nodes += object_Node("o" + std::to_string(i), i, i - 1);
        }
        EXPECT_EQ(load(m) != nullptr, levels == 64) << levels;
    }
}

// A hierarchy far deeper than a stack frame per level allows: a chain of a
// million children, each with a sibling that has a child of its own. Freed
// without recursion and, under the leak checker, without a leak.
TEST(Load3DS, FreeTreeTakesADeepChain)
{
    HierNode* top = nullptr;
    for (int i = 0; i < 1000000; i++) {
        HierNode* n = (HierNode*)calloc(1, sizeof(HierNode));
        HierNode* sibling = (HierNode*)calloc(1, sizeof(HierNode));
        ASSERT_TRUE(n && sibling);
        sibling->child = (HierNode*)calloc(1, sizeof(HierNode));
        n->child = top;
        n->sibling = sibling;
        top = n;
    }
    s3d_FreeTree(top);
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
