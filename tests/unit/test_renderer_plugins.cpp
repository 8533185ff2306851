// The renderer plug-ins Mapper, Light, Plazma, Warper and Voxel: defaults,
// what they pass to their renderer, and their type checks. Each is compared
// with its renderer called directly on a black image.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "mapper.h"
#include "memory_limit.h"
#include "script_fixture.h"
#include "subprocess.h"
#include "voxel.h"

using RendererPlugins = ScriptDir;

// Copies one byte per pixel, width times height of them. The size_t cast keeps the product from
// overflowing int at large sizes.
static std::vector<unsigned char> pixels(Gfx* g)
{
    return std::vector<unsigned char>(g->pixels, g->pixels + (size_t)g->width * g->height);
}

// The image a declaration's plug-in returns for one w by h request.
static std::vector<unsigned char> request(Script* s, const char* label, int w, int h)
{
    // Looks up the plug-in by label and requests a w by h image. The size checks catch a plug-in
    // that returns an image of another size.
    Gfx* g = plg_Stream(s->plg_Get(label), w, h);
    EXPECT_EQ(g->width, w);
    EXPECT_EQ(g->height, h);
    return pixels(g);
}

// A 256 by 256 texture as the plug-ins get it from " tex=": a plasma.
static Gfx* plasma_Texture()
{
    Gfx* t = gfx_Init(256, 256);
    unsigned char* table = map_InitPlazma(256, 256);
    // Every position 127 is the middle of a 256 image, as (256 - 1) x 0.5 = 127.5 truncates to
    // 127. The brightnesses 255, 255, 255 and type 0 match what "plazma(b=255)" passes, so this
    // equals the texture the mapper and warper get.
    run_Plazma(127, 127, 127, 127, 127, 127, 255, 255, 255, 0, table, t);
    free(table);
    return t;
}

TEST_F(RendererPlugins, LightDefaultsAndValues)
{
    struct Case {
        const char* name;
        const char* decl;
        int x, y, r, g, b, i, type;
    } cases[] = {
        {"defaults: type 2 at (0, 0), all 255", "light()", 0, 0, 255, 255, 255, 255, 2},
        {"every value, truncated", "light(x=30.7,y=20.2,r=30,g=60,b=91,i=100.9,type=1.5)", 30, 20, 30, 60, 91, 100, 1},
        {"added light", "light(type=4,x=-5,y=7)", -5, 7, 255, 255, 255, 255, 4},
    };
    // Each case deletes the chain its compile left and clears the pointer, so the next case
    // compiles from nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script* s = compile(std::string("x.plg\nout:") + c.decl + ";\n}\n", "x.plg");
        std::vector<unsigned char> got = request(s, "out", 80, 60);
        Gfx* want = gfx_Init(80, 60);
        run_Light(c.x, c.y, c.r, c.g, c.b, c.i, c.type, want);
        EXPECT_EQ(got, pixels(want));
        gfx_Done(want);
        delete chain;
        chain = nullptr;
    }
}

// A position p maps to (int)((size - 1) x (p + 1) / 2). For example, xb=0.5 gives 319 x 0.75 =
// 239.25, so 239, and yb=-0.5 gives 199 x 0.25 = 49.75, so 49. A value past -1 or 1 clamps to the
// first or last column or row.
TEST_F(RendererPlugins, PlazmaPositionsMapOntoColumnsAndRows)
{
    struct Case {
        const char* name;
        const char* params;
        int x1, y1, x2, y2, x3, y3;
    } cases[] = {
        {"every position 0: the middle", "", 159, 99, 159, 99, 159, 99},
        {"-1 and 1: first and last", "xr=-1,yr=1,xg=1,yg=-1,xb=0.5,yb=-0.5", 0, 199, 319, 0, 239, 49},
        {"outside -1..1: clamped", "xr=-7,yr=3,xg=1.5,yg=-1.01,xb=100,yb=0", 0, 199, 319, 0, 319, 99},
    };
    // One table serves every case because the size stays 320 by 200.
    unsigned char* table = map_InitPlazma(320, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script* s = compile(std::string("x.plg\nout:plazma(") + c.params + ");\n}\n", "x.plg");
        std::vector<unsigned char> got = request(s, "out", 320, 200);
        Gfx* want = gfx_Init(320, 200);
        run_Plazma(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, 255, 255, 255, 0, table, want);
        EXPECT_EQ(got, pixels(want));
        gfx_Done(want);
        delete chain;
        chain = nullptr;
    }
    free(table);
}

TEST_F(RendererPlugins, PlazmaBrightnessAndANewSize)
{
    Script* s = compile("x.plg\nout=plazma(b=100,r=3,g=4);\n}\n", "x.plg");
    std::vector<unsigned char> first = request(s, "out", 320, 200);
    std::vector<unsigned char> second = request(s, "out", 160, 100);   // the table is made anew
    std::vector<unsigned char> third = request(s, "out", 160, 200);    // and again when only the height changes
    // Each size is checked against a table of that size and the middle positions. For 160 by 100
    // those are 79 and 49.
    for (auto [w, h, got] : {std::tuple{320, 200, first}, {160, 100, second}, {160, 200, third}}) {
        unsigned char* table = map_InitPlazma(w, h);
        Gfx* want = gfx_Init(w, h);
        int x = (int)((w - 1) * 0.5), y = (int)((h - 1) * 0.5);
        // The declaration's r=3, g=4 and b=100 land in the three places after the positions, in
        // that order.
        run_Plazma(x, y, x, y, x, y, 3, 4, 100, 0, table, want);
        EXPECT_EQ(got, pixels(want)) << w;
        gfx_Done(want);
        free(table);
    }
}

TEST_F(RendererPlugins, PlazmaAskedAgainWhileItPullsItsTargetKeepsItsOwnTable)
{
    // The target is a window that pastes the plazma itself at 4 x 4: the
    // inner request makes a 4 x 4 table, and the outer request must still
    // draw from a 64 x 48 one (reading the small one runs past its end).
    Script* s = compile("x.plg\nout=plazma(in=w,b=100,r=3,g=4);\nw=window(win=out,w=4,h=4);\n}\n", "x.plg");
    std::vector<unsigned char> got = request(s, "out", 64, 48);
    unsigned char* table = map_InitPlazma(64, 48);
    Gfx* want = gfx_Init(64, 48);
    // The middle of 64 by 48 is 31.5 and 23.5, which truncate to 31 and 23.
    int x = (int)(63 * 0.5), y = (int)(47 * 0.5);
    run_Plazma(x, y, x, y, x, y, 3, 4, 100, 0, table, want);
    EXPECT_EQ(got, pixels(want));
    gfx_Done(want);
    free(table);
}

TEST_F(RendererPlugins, PlazmaRefusesATooLargeSizeBeforeMakingItsTable)
{
    // A window may ask any size; the table for 20000 x 20000 would take
    // 1.6 GB and a minute to fill.
    Script* s = compile("x.plg\nout=plazma();\n}\n", "x.plg");
    // The block runs in a child process. dup2 routes stdout to stderr, where EXPECT_EXIT matches
    // the message. The memory limit is skipped under AddressSanitizer.
    EXPECT_EXIT(
        {
            dup2(2, 1);
#ifndef __SANITIZE_ADDRESS__
            limit_Memory(256 << 20);
#endif
            request(s, "out", 20000, 20000);
        },
        ::testing::ExitedWithCode(1), "-> Error: gfx_Init\\(\\): image 20000x20000 too large");
}

TEST_F(RendererPlugins, MapperPassesItsValues)
{
    Gfx* tex = plasma_Texture();
    struct Case {
        const char* name;
        const char* params;
        float x, y, z, a, b, c, fov, hskew, vskew;
        int type;
    } cases[] = {
        {"defaults: tunnel, fov 128", "", 0, 0, 0, 0, 0, 0, 128, 0, 0, 1},
        {"type 5.9 passes 5", "type=5.9,z=-700,a=0.25,c=0.5", 0, 0, -700, 0.25f, 0, 0.5f, 128, 0, 0, 5},
        {"planes with every value", "type=3,x=4,y=5,z=6,a=0.1,b=0.2,c=0.3,fov=200,hskew=10,vskew=-12", 4, 5, 6, 0.1f,
         0.2f, 0.3f, 200, 10, -12, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script* s = compile(std::string("x.plg\nt=plazma(b=255);\nout:mapper(tex=t,") + c.params + ");\n}\n",
                            "x.plg");
        std::vector<unsigned char> got = request(s, "out", 96, 72);
        Gfx* want = gfx_Init(96, 72);
        run_Mapper(c.x, c.y, c.z, c.a, c.b, c.c, c.fov, c.hskew, c.vskew, c.type, tex, want);
        EXPECT_EQ(got, pixels(want));
        gfx_Done(want);
        delete chain;
        chain = nullptr;
    }
    gfx_Done(tex);
}

TEST_F(RendererPlugins, WarperPassesItsValues)
{
    Gfx* tex = plasma_Texture();
    // Each case checks a warper shading type the type checks accept.
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        std::string decl = "out:warper(tex=t,x=3,y=-4,dx=5,dy=6,amp=0.7,type=" + std::to_string(type) + ")";
        Script* s = compile("x.plg\nt=plazma(b=255);\n" + decl + ";\n}\n", "x.plg");
        std::vector<unsigned char> got = request(s, "out", 100, 60);
        Gfx* want = gfx_Init(100, 60);
        run_Warper(3, -4, 5, 6, 0.7f, type, tex, want);
        EXPECT_EQ(got, pixels(want));
        gfx_Done(want);
        delete chain;
        chain = nullptr;
    }
    gfx_Done(tex);
}

TEST_F(RendererPlugins, VoxelBuildsTheLandscapeAndPassesItsValues)
{
    // Seeding before compile and again before voxel_Prepare gives both builds the same random
    // sequence. An equal height map then shows the request did not build it again.
    srand(99);
    Script* s = compile("x.plg\nout:voxel(x=120.5,y=130,a=0.3,b=200);\n}\n", "x.plg");
    std::vector<unsigned char> got = request(s, "out", 120, 90);
    std::vector<unsigned char> maps(HMap, HMap + sizeof HMap);
    srand(99);
    voxel_Prepare();
    EXPECT_EQ(std::vector<unsigned char>(HMap, HMap + sizeof HMap), maps) << "built once, at construction";
    Gfx* want = gfx_Init(120, 90);
    // x, y, a and b reach run_Voxel in their places, with b=200 sixth.
    run_Voxel(120.5f, 130, 0.3f, 255, 255, 200, want);
    EXPECT_EQ(got, pixels(want));
    gfx_Done(want);
}

TEST(RendererPluginErrors, TypeChecks)
{
    struct Case {
        const char* decl;
        // An empty message means the declaration must run and draw frame 0.
        const char* message;   // empty: accepted
    } cases[] = {
        {"mapper(type=6)", "unknown mapper type"},
        {"mapper(type=-1)", "unknown mapper type"},
        {"mapper(type=-0.5)", ""},
        {"mapper(type=5.9)", ""},
        {"light(type=6)", "unknown light type"},
        {"light(type=-1)", "unknown light type"},
        {"light(type=5)", ""},
        {"warper(type=2)", "unknown shading type"},
        {"warper(type=1)", ""},
        {"plazma(type=77)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decl);
        // Each case runs as its own program: section x.plg, label out, 32 by 24. An error exit
        // therefore ends only that run.
        RunResult r = run_Plg(std::string("x.plg\nout:") + c.decl + ";\n}\n", {"x.plg", "out", "32", "24"});
        if (*c.message) {
            EXPECT_EQ(r.code, 1);
            // The message must appear whole, from the "-> Error: " prefix to the " !" ending.
            EXPECT_NE(r.out.find(std::string("-> Error: ") + c.message + " !\n"), std::string::npos) << r.out;
        } else {
            EXPECT_EQ(r.code, 0) << r.out;
            EXPECT_NE(r.out.find("frame 0: 32x24"), std::string::npos) << r.out;
        }
    }
}
