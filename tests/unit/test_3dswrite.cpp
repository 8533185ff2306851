// 3dswrite: a description whose scene the reader would refuse or read back
// otherwise than described, or whose meshes the intro would never draw, is
// refused with its reason before anything is written; a sound one is
// written and loads as described.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "scene3d_bytes.h"
#include "subprocess.h"

namespace {

const std::string kMaterials = "material a\nmaterial b\nmaterial c\n";
const std::string kCube = "box cube a 2 2 2\nnode cube 1 65535\npos cube 0 0 0 0\nrot cube 0 0 0 0 1\n";
const std::string kCamera = "camera cam\neye 0 0 -10 0\nlook 0 0 0 0\n";

RunResult write_Desc(const std::string& desc)
{
    return run_In_Dir({MORVEK_3DSWRITE, "scene.txt", "scene.3ds"}, {{"scene.txt", desc}});
}

// Runs 3dswrite over an output that holds "old" and prints the output
// afterwards: a refusal leaves "old" in r.out. Memory is limited, so that a
// writer that builds a huge mesh before looking at its size fails instead
// of filling the machine (the sanitizers keep their own watch, as their
// shadow memory rules out an address-space limit).
RunResult write_Over(const std::string& desc)
{
#if defined(__SANITIZE_ADDRESS__)
    const char* limit = "";
    const char* kept = getenv("ASAN_OPTIONS");
    std::vector<std::string> env = {std::string("ASAN_OPTIONS=") + (kept ? kept : "") + ":hard_rss_limit_mb=1024"};
#else
    const char* limit = "ulimit -v 1048576; ";
    std::vector<std::string> env;
#endif
    std::string script = std::string(limit) + "\"$0\" scene.txt scene.3ds; c=$?; cat scene.3ds; exit $c";
    return run_In_Dir({"/bin/sh", "-c", script, MORVEK_3DSWRITE}, {{"scene.txt", desc}, {"scene.3ds", "old"}}, env);
}

std::string repeat(const std::string& s, int n)
{
    std::string r;
    for (int i = 0; i < n; i++) r += s;
    return r;
}

// A chain of `depth` boxes, each hanging under the one before.
std::string chain(int depth)
{
    std::string d = "box m1 a 1 1 1\nnode m1 1 65535\nrot m1 0 0 0 0 1\n";
    for (int i = 2; i <= depth; i++) {
        std::string n = "m" + std::to_string(i);
        d += "box " + n + " a 1 1 1\nnode " + n + " " + std::to_string(i) + " " + std::to_string(i - 1) + "\nrot " + n +
             " 0 0 0 0 1\n";
    }
    return d;
}

TEST(ThreeDSWrite, SoundSceneIsWrittenAndLoads)
{
    std::string desc = kMaterials + kCube + "box moon b 1 1 1\nnode moon 2 1\nrot moon 0 0 0 0 1\n" + kCamera;
    std::string path = write_3DS(desc, "sound");
    ASSERT_NE(path, "");
    Scene3DS* s = load_3DS(path.c_str());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->objectCount, 2);
    ASSERT_TRUE(s->root && s->root->child);
    EXPECT_STREQ(s->root->child->object->name, "moon");
    free_3DS(s);
}

TEST(ThreeDSWrite, RefusesScenesTheReaderRefusesOrNeverDraws)
{
    struct Case {
        const char* what;
        std::string desc, message;
    } cases[] = {
        {"no rotation key", kMaterials + "box cube a 2 2 2\n" + kCamera, "mesh 'cube' has no rotation key"},
        {"undefined material", kMaterials + "box cube z 2 2 2\nrot cube 0 0 0 0 1\n" + kCamera,
         "mesh 'cube' names a material the scene does not define"},
        {"fourth material", kMaterials + "material d\nbox cube d 2 2 2\nrot cube 0 0 0 0 1\n" + kCamera,
         "mesh 'cube' names a material after the first three"},
        {"parent that is no mesh", kMaterials + kCube + "box moon b 1 1 1\nnode moon 2 7\nrot moon 0 0 0 0 1\n" + kCamera,
         "mesh 'moon' hangs under no top-level mesh"},
        {"two meshes parented to each other",
         kMaterials + "box p a 1 1 1\nnode p 1 2\nrot p 0 0 0 0 1\nbox q a 1 1 1\nnode q 2 1\nrot q 0 0 0 0 1\n" + kCamera,
         "mesh 'p' hangs under no top-level mesh"},
        {"two meshes of one name", kMaterials + kCube + "box cube a 1 1 1\n" + kCamera,
         "has the name of an earlier mesh"},
        {"no mesh", kMaterials + kCamera, "the scene has no mesh"},
        {"more than 65535 vertices", kMaterials + "torus ring a 10 1 300 300\nrot ring 0 0 0 0 1\n" + kCamera,
         "mesh 'ring' has more than 65535 vertices or faces"},
    };
    for (const Case& c : cases) {
        RunResult r = write_Desc(c.desc);
        EXPECT_EQ(r.code, 1) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    }
}

// The largest names, frames and node ids the file holds come back as
// written, and so does a hierarchy as deep as the reader builds.
TEST(ThreeDSWrite, ValuesAtTheFileLimitsReadBackAsWritten)
{
    std::string mesh(63, 'm'), mat(63, 't'), cam(63, 'c');
    std::string desc = "frames 0 65535\nmaterial " + mat + "\nmaterial b\nmaterial c\nbox " + mesh + " " + mat +
                       " 2 2 2\nnode " + mesh + " 65534 65535\npos " + mesh + " 0 0 0 0\npos " + mesh +
                       " 65535 1 0 0\nrot " + mesh + " 0 0 0 0 1\ncamera " + cam + "\neye 0 0 -10 0\nlook 0 0 0 0\n";
    std::string path = write_3DS(desc, "limits");
    ASSERT_NE(path, "");
    Scene3DS* s = load_3DS(path.c_str());
    ASSERT_TRUE(s);
    ASSERT_EQ(s->objectCount, 1);
    EXPECT_EQ(s->objects[0].name, mesh);
    EXPECT_EQ(s->objects[0].id, 65534);
    EXPECT_EQ(s->cameras[0].name, cam);
    EXPECT_EQ(s->materials[0].name, mat);
    EXPECT_EQ(s->objects[0].faces[0].material, 0);
    ASSERT_EQ(s->objects[0].position.count, 2);
    EXPECT_EQ(s->objects[0].position.keys[1].frame, 65535);
    free_3DS(s);

    path = write_3DS(kMaterials + chain(64) + kCamera, "deep");
    ASSERT_NE(path, "");
    s = load_3DS(path.c_str());
    ASSERT_TRUE(s);
    int depth = 0;
    for (HierNode* n = s->root; n; n = n->child) depth++;
    EXPECT_EQ(depth, 64);
    free_3DS(s);
}

struct Refusal {
    const char* what;
    std::string desc, message;
};

// Processor seconds that the finished child processes have used: a cost
// that the machine's other work does not change.
double child_Seconds()
{
    rusage u;
    getrusage(RUSAGE_CHILDREN, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Each description is refused with its message, within `seconds` of
// processor time, and the output is left as it was.
void expect_Refused(const std::vector<Refusal>& cases, double seconds)
{
    for (const Refusal& c : cases) {
        double start = child_Seconds();
        RunResult r = write_Over(c.desc);
        double took = child_Seconds() - start;
        EXPECT_EQ(r.code, 1) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, "old") << c.what;
        EXPECT_LT(took, seconds) << c.what;
    }
}

// Names the reader would cut, numbers it would wrap, node ids it would read
// as "no parent" and hierarchies it would build otherwise or not at all.
// Each description is sound but for the one fault, so that a writer that
// misses the fault writes it.
TEST(ThreeDSWrite, RefusesWhatWouldNotReadBackAndLeavesTheOutput)
{
    std::string n70(70, 'n');
    expect_Refused(
        {
            {"mesh name of 70", kMaterials + "box " + n70 + " a 2 2 2\nrot " + n70 + " 0 0 0 0 1\n" + kCamera,
             "scene.txt:4: name '" + n70 + "' is longer than 63 characters"},
            {"material name of 70",
             "material " + n70 + "\nmaterial b\nmaterial c\nbox cube " + n70 + " 2 2 2\nrot cube 0 0 0 0 1\n" + kCamera,
             "scene.txt:1: name '" + n70 + "' is longer than 63 characters"},
            {"camera name of 70", kMaterials + kCube + "camera " + n70 + "\neye 0 0 -10 0\nlook 0 0 0 0\n",
             "is longer than 63 characters"},
            {"key at frame 70000", kMaterials + kCube + "pos cube 70000 0 0 0\n" + kCamera,
             "scene.txt:8: a key's frame must be a whole number from 0 to 65535"},
            {"key at frame -5", kMaterials + kCube + "rot cube -5 0 0 0 1\n" + kCamera, "a key's frame must be a whole"},
            {"key at frame 2.5", kMaterials + kCube + "camera cam\neye 2.5 0 -10 0\nlook 0 0 0 0\n",
             "a key's frame must be a whole"},
            {"more than 65535 keys", kMaterials + kCube + repeat("pos cube 1 0 0 0\n", 65535) + kCamera,
             "a track holds at most 65535 keys"},
            {"node id 65535", kMaterials + "box cube a 2 2 2\nnode cube 65535 65535\nrot cube 0 0 0 0 1\n" + kCamera,
             "a node id must be a whole number from 0 to 65534"},
            {"node id -1", kMaterials + "box cube a 2 2 2\nnode cube -1 65535\nrot cube 0 0 0 0 1\n" + kCamera,
             "a node id must be a whole"},
            {"parent 65536", kMaterials + "box cube a 2 2 2\nnode cube 1 65536\nrot cube 0 0 0 0 1\n" + kCamera,
             "a parent id must be a whole number from 0 to 65535"},
            {"frames backwards", "frames 50 20\n" + kMaterials + kCube + kCamera,
             "the last frame must be a whole number from 50 to 65535"},
            {"frames past 16 bits", "frames 0 70000\n" + kMaterials + kCube + kCamera, "the last frame must be a whole"},
            {"word left over", kMaterials + kCube + "pos cube 5 0 0 0 9\n" + kCamera, "scene.txt:8: bad statement"},
            {"parent id that two meshes share",
             kMaterials + "box p a 1 1 1\nnode p 1 65535\nrot p 0 0 0 0 1\nbox q a 1 1 1\nnode q 1 65535\n"
                          "rot q 0 0 0 0 1\nbox r a 1 1 1\nnode r 2 1\nrot r 0 0 0 0 1\n" + kCamera,
             "mesh 'r' hangs under node 1, which several meshes share"},
            {"hierarchy 65 deep", kMaterials + chain(65) + kCamera, "mesh 'm65' hangs deeper than the 64 levels"},
        },
        10);
}

// A mesh's size comes from its description alone and is checked before any
// mesh is built: counts that no mesh can have are refused within a second,
// under a memory limit, whatever they would have cost.
TEST(ThreeDSWrite, RefusesMeshSizesBeforeBuildingAny)
{
    auto shape = [](const std::string& line) { return kMaterials + line + "\nrot ring 0 0 0 0 1\n" + kCamera; };
    std::string tori = kMaterials;
    for (int i = 1; i <= 17; i++)
        tori += "torus ring" + std::to_string(i) + " a 10 1 181 181\nrot ring" + std::to_string(i) + " 0 0 0 0 1\n";
    expect_Refused(
        {
            {"torus of 100000 by 100000", shape("torus ring a 10 1 100000 100000"),
             "mesh 'ring' has more than 65535 vertices or faces"},
            {"torus of 3000 by 3000", shape("torus ring a 10 1 3000 3000"), "mesh 'ring' has more than 65535 vertices"},
            {"torus of 1e20 segments", shape("torus ring a 10 1 1e20 8"), "mesh 'ring' has more than 65535 vertices"},
            {"torus of -4 segments", shape("torus ring a 10 1 -4 8"), "a torus takes whole numbers of segments and sides"},
            {"torus of 2.5 sides", shape("torus ring a 10 1 8 2.5"), "a torus takes whole numbers of segments and sides"},
            {"torus of 2 sides", shape("torus ring a 10 1 8 2"), "a torus takes whole numbers of segments and sides"},
            {"grid of 1e20 cells", shape("grid ring a 10 1e20 1"), "mesh 'ring' has more than 65535 vertices"},
            {"grid of 0 cells", shape("grid ring a 10 0 1"), "a grid takes a whole number of cells"},
            {"grid of 200 cells", shape("grid ring a 10 200 1"), "mesh 'ring' has more than 65535 vertices"},
            {"scene of more than 2^20 faces", tori + kCamera,
             "scene.txt:36: the scene has more than 1048576 vertices or faces"},
        },
        1);
}

// The output may not be the description, however it is spelt.
TEST(ThreeDSWrite, RefusesToWriteOverItsDescription)
{
    std::string desc = kMaterials + kCube + kCamera;
    for (const char* out : {"scene.txt", "./scene.txt", "link.txt"}) {
        RunResult r = run_In_Dir({"/bin/sh", "-c", "ln -s scene.txt link.txt; \"$0\" scene.txt " + std::string(out) +
                                                        "; c=$?; cat scene.txt; exit $c",
                                  MORVEK_3DSWRITE},
                                 {{"scene.txt", desc}});
        EXPECT_EQ(r.code, 1) << out;
        EXPECT_NE(r.err.find("is the input 'scene.txt'"), std::string::npos) << out << ": " << r.err;
        EXPECT_EQ(r.out, desc) << out;
    }
}

// A box spans half its sizes each way from its pivot, and a torus lies
// around the z axis between R - r and R + r (the reader exchanges y and z);
// every face of both turns the same way seen from outside (the side its
// normal shows away from the box's centre, or from the tube's centre line).
TEST(ThreeDSWrite, ShapesHaveTheirSizesAndFaceOutwards)
{
    std::string desc = kMaterials + "box cube a 2 4 6\nnode cube 1 65535\npos cube 0 0 0 0\nrot cube 0 0 0 0 1\n" +
                       "torus ring b 5 1 12 8\nnode ring 2 65535\npos ring 0 0 0 0\nrot ring 0 0 0 0 1\n" + kCamera;
    std::string path = write_3DS(desc, "shapes");
    ASSERT_NE(path, "");
    Scene3DS* s = load_3DS(path.c_str());
    ASSERT_TRUE(s);
    ASSERT_EQ(s->objectCount, 2);
    const Object3DS* box = std::string(s->objects[0].name) == "cube" ? &s->objects[0] : &s->objects[1];
    const Object3DS* ring = box == &s->objects[0] ? &s->objects[1] : &s->objects[0];
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (int i = 0; i < box->vertexCount; i++) {
        const float v[3] = {box->vertices[i].x, box->vertices[i].y, box->vertices[i].z};
        for (int k = 0; k < 3; k++) lo[k] = std::min(lo[k], v[k]), hi[k] = std::max(hi[k], v[k]);
    }
    const float half[3] = {1, 3, 2};   // sizes 2 4 6, y and z exchanged
    for (int k = 0; k < 3; k++) {
        EXPECT_FLOAT_EQ(lo[k], -half[k]) << "axis " << k;
        EXPECT_FLOAT_EQ(hi[k], half[k]) << "axis " << k;
    }
    // The side each face shows away from the centre: the same for all.
    auto side = [](const Face3DS& f, float ox, float oy, float oz) {
        float cx = (f.c1->x + f.c2->x + f.c3->x) / 3 - ox, cy = (f.c1->y + f.c2->y + f.c3->y) / 3 - oy,
              cz = (f.c1->z + f.c2->z + f.c3->z) / 3 - oz;
        return f.nx * cx + f.ny * cy + f.nz * cz > 0 ? 1 : -1;
    };
    ASSERT_GT(box->faceCount, 0);
    int outside = side(box->faces[0], 0, 0, 0);
    for (int i = 0; i < box->faceCount; i++) EXPECT_EQ(side(box->faces[i], 0, 0, 0), outside) << "box face " << i;
    for (int i = 0; i < ring->vertexCount; i++) {
        const Vertex3DS& v = ring->vertices[i];
        float d = std::hypot(std::hypot(v.x, v.z) - 5, v.y);
        EXPECT_NEAR(d, 1, 1e-4) << "ring vertex " << i << " lies on the tube";
    }
    ASSERT_GT(ring->faceCount, 0);
    for (int i = 0; i < ring->faceCount; i++) {
        const Face3DS& f = ring->faces[i];
        float cx = (f.c1->x + f.c2->x + f.c3->x) / 3, cz = (f.c1->z + f.c2->z + f.c3->z) / 3;
        float r = std::hypot(cx, cz);
        EXPECT_EQ(side(f, 5 * cx / r, 0, 5 * cz / r), outside) << "ring face " << i;
    }
    free_3DS(s);
}

}  // namespace
