// 3dswrite: a description whose scene the reader would refuse, or whose
// meshes the intro would never draw, is refused with its reason; a sound
// one is written and loads.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
