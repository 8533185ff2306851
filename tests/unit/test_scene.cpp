// Scene plug-in: loads its slot at construction, draws over its input and
// returns it; the default fields of view show nothing; missing members and
// slots outside 0..9 end the program with their messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dat.h"
#include "keyframer_bytes.h"
#include "pack_fixture.h"
#include "scene.h"
#include "script_fixture.h"
#include "subprocess.h"
#include "view.h"
#include "world_bytes.h"

// One triangle across the view at z = 10 with a lightmap of level 100 (for
// slots 0 and 9), and a camera at the origin looking at it for frames 0..50.
static std::string scene_Pack()
{
    WorldBytes w;
    w.header({-20, -20, 10, 20, -20, 10, 0, 20, 10});
    const float plane[4] = {0, 0, -1, 10};
    const int corners[9] = {1, 1, 0, 8, 1, 1, 1, 8, 2};
    w.polygon(0, 16, 16, plane, corners);
    w.children(false, false);
    KeyBytes k;
    k.header(0, 50, 1);
    k.track("cam");
    k.key(0, 0, 0, 0, 100);
    k.end();
    k.key(0, 0, 10, 0, 100);
    k.end();
    return make_Pack({{"w.bsp", std::string(w.b.begin(), w.b.end())},
                      {"k.key", std::string(k.b.begin(), k.b.end())},
                      {"map0000.png", grey_Png(16, 16, 100)}, {"map9000.png", grey_Png(16, 16, 100)}});
}

class SceneTest : public ScriptDir {
protected:
    void SetUp() override
    {
        ScriptDir::SetUp();
        write("ralvento.dat", scene_Pack());
        dat_Init("ralvento.dat");
    }
    PlugIn* build(const std::string& decls)
    {
        delete chain;
        chain = compile("x.plg\n" + decls + "\n}\n", "x.plg");
        return chain->plg_Get("s");
    }
};

TEST_F(SceneTest, DrawsOverItsInputAndReturnsIt)
{
    PlugIn* s = build("s=scene(b3d=w.bsp,key=k.key,yfov=-320,frame=10);");
    Gfx* g = plg_Stream(s, 64, 48);
    EXPECT_EQ(g, plg_Stream(static_cast<Scene*>(s)->in, 64, 48)) << "the image of in= itself";
    EXPECT_EQ(g->pixels[24 * 64 + 32], 100);
    EXPECT_EQ(g->pixels[0], 0) << "outside the frustum's margin nothing is drawn";
}

// What the plug-in draws against run_Scene called on a black image with the
// values the declaration gives: " xfov=" defaults to 320, and the fields of
// view and the frame reach their places. Small fields of view keep the
// triangle's edges in the picture.
TEST_F(SceneTest, PassesItsValuesToTheRenderer)
{
    struct Case {
        const char* params;
        float frame, xfov, yfov;
    } cases[] = {
        {"yfov=-10,frame=10", 10, 320, -10},   // the apex's slopes show the default
        {"xfov=15,yfov=-12,frame=25", 25, 15, -12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        Gfx* g = plg_Stream(build(std::string("s=scene(b3d=w.bsp,key=k.key,") + c.params + ");"), 64, 48);
        std::vector<unsigned char> want(64 * 48, 0);
        run_Scene(0, c.frame, c.xfov, c.yfov, want.data(), 64, 48);
        EXPECT_EQ(std::vector<unsigned char>(g->pixels, g->pixels + 64 * 48), want);
        EXPECT_NE(want[24 * 64 + 32], 0) << "the triangle is in view";
    }
}

TEST_F(SceneTest, DefaultYfovDrawsNothing)
{
    PlugIn* s = build("s=scene(b3d=w.bsp,key=k.key,frame=10);");
    Gfx* g = plg_Stream(s, 64, 48);
    for (int i = 0; i < 64 * 48; i++) ASSERT_EQ(g->pixels[i], 0) << "pixel " << i;
}

TEST_F(SceneTest, SlotsAreSharedByNumber)
{
    build("a=scene(b3d=w.bsp,key=k.key,idx=9);\ns=scene(b3d=w.bsp,key=k.key,idx=9.7,yfov=-320,frame=1);");
    EXPECT_EQ(plg_Stream(chain->plg_Get("s"), 64, 48)->pixels[24 * 64 + 32], 100);
    PlugIn* a = chain->plg_Get("a");
    EXPECT_EQ(plg_Stream(a, 64, 48)->pixels[24 * 64 + 32], 0) << "a's own yfov is 320";
}

TEST(SceneErrors, MessagesAndExitCodes)
{
    struct Case {
        const char* what;
        std::string decl;
        std::string line;
    } cases[] = {
        {"missing world", "s=scene(b3d=x.bsp,key=k.key);", "-> Error: 3d scene 'x.bsp' or keyframer 'k.key' not found !\n"},
        {"missing path", "s=scene(b3d=w.bsp,key=x.key);", "-> Error: 3d scene 'w.bsp' or keyframer 'x.key' not found !\n"},
        {"no words", "s=scene();", "-> Error: 3d scene '' or keyframer '' not found !\n"},
        {"slot 10", "s=scene(b3d=w.bsp,key=k.key,idx=10);", "-> Error: scene slot 10 is outside 0..9 !\n"},
        {"slot -1", "s=scene(b3d=w.bsp,key=k.key,idx=-1);", "-> Error: scene slot -1 is outside 0..9 !\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = run_In_Dir({MORVEK_PLGRUN, "x.plg", "s", "8", "8"},
                                 {{"ralvento.plg", "x.plg\n" + c.decl + "\n}\n"}, {"ralvento.dat", scene_Pack()}});
        EXPECT_EQ(r.code, 1) << r.out << r.err;
        EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
    }
}
