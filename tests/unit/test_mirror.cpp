// Mirror: the four levels, the texture sizes they ask for, odd sizes and the
// fatal level numbers.
#include <gtest/gtest.h>

#include "compositing_fixture.h"
#include "mirror.h"
#include "mixer.h"
#include "subprocess.h"

using MirrorTest = Compositing;

// Gives each texture position below 16 x 16 its own nonzero value, so a compared pixel shows which
// texture pixel it came from: (2, 1) gives 1 + 2 + 16 = 19.
static int tex_Pixel(int x, int y)
{
    return 1 + x + 16 * y;
}

TEST_F(MirrorTest, Levels)
{
    // Each case names the mirror's arguments, the frame size w x h asked of it, the texture size
    // tw x th it should ask for, and where each target pixel comes from.
    struct Case {
        const char* params;
        int w, h, tw, th;
        // texture pixel shown at (x, y), or -1 where the target keeps its own
        int (*source)(int x, int y, int w, int h);
        const char* behaviour;
    } cases[] = {
        {"", 6, 4, 3, 2,
         [](int x, int y, int w, int h) { return tex_Pixel(x < w / 2 ? x : w - 1 - x, y < h / 2 ? y : h - 1 - y); },
         "no level= is level 2: four mirrored quadrants"},
        {"level=0", 6, 4, 6, 2, [](int x, int y, int, int h) { return tex_Pixel(x, y < h / 2 ? y : h - 1 - y); },
         "level 0 mirrors top to bottom"},
        {"level=1", 6, 3, 3, 3, [](int x, int y, int w, int) { return tex_Pixel(x < w / 2 ? x : w - 1 - x, y); },
         "level 1 mirrors left to right"},
        {"level=3", 5, 4, 5, 4, [](int x, int y, int, int h) { return tex_Pixel(x, h - 1 - y); },
         "level 3 turns the rows upside down"},
        {"level=1", 5, 3, 2, 3,
         [](int x, int y, int, int) { return x == 2 ? -1 : tex_Pixel(x < 2 ? x : 4 - x, y); },
         "level 1 with w = 5 leaves column 2"},
        {"level=0", 4, 5, 4, 2,
         [](int x, int y, int, int) { return y == 2 ? -1 : tex_Pixel(x, y < 2 ? y : 4 - y); },
         "level 0 with h = 5 leaves the middle row"},
        {"level=2", 5, 5, 2, 2,
         [](int x, int y, int, int) {
             // With w = h = 5 only two columns and rows are mirrored: column 3 shows texture
             // column 4 - 3 = 1, column 4 shows column 0, and column and row 2 keep the target's
             // value.
             return x == 2 || y == 2 ? -1 : tex_Pixel(x < 2 ? x : 4 - x, y < 2 ? y : 4 - y);
         },
         "level 2 with odd sizes leaves the middle row and column"},
        {"level=2", 1, 8, 0, 4, [](int, int, int, int) { return -1; }, "level 2 one pixel wide draws nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        Mirror* m = build<Mirror>(std::string("m=mirror(") + c.params + ");\n", "m");
        // 0xEE is above every tex_Pixel value in these cases (at most 1 + 5 + 16 x 3 = 54), so a
        // pixel the mirror leaves is told apart.
        Gfx* I = fill(m->in, c.w, c.h, [](int, int) { return 0xEE; });
        fill(m->tex, c.tw, c.th, tex_Pixel);
        ASSERT_EQ(plg_Stream(m, c.w, c.h), I);
        for (int y = 0; y < c.h; y++)
            for (int x = 0; x < c.w; x++) {
                int s = c.source(x, y, c.w, c.h);
                ASSERT_EQ(I->pixels[y * c.w + x], s < 0 ? 0xEE : s) << x << "," << y;
            }
        Gfx* T = plg_Stream(m->tex, c.tw, c.th);   // still the size the mirror asked for
        // Width times 1000 plus height checks both sizes in one comparison: 3 x 2 gives 3002.
        EXPECT_EQ(T->width * 1000 + T->height, c.tw * 1000 + c.th);
        delete chain;
        chain = nullptr;
    }
}

TEST_F(MirrorTest, UpsideDownOntoItselfMirrorsAboutTheMiddle)
{
    // Input and texture are both a, an op 0 mixer that leaves its input as it is, so the mirror
    // reads the very frame it writes.
    Mirror* m = build<Mirror>("m=mirror(in=a,tex=a,level=3);\na=mixer(op=0);\n", "m");
    Gfx* I = fill(dynamic_cast<Mixer*>(chain->plg_Get("a"))->in, 3, 4, tex_Pixel);
    ASSERT_EQ(plg_Stream(m, 3, 4), I);
    // Rows 0 and 1 take rows 3 and 2 before these change; rows 2 and 3 then read rows 1 and 0,
    // which by then hold their old values, so they stay.
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 3; x++) ASSERT_EQ(I->pixels[y * 3 + x], tex_Pixel(x, y < 2 ? 3 - y : y)) << x << "," << y;
}

TEST(MirrorErrors, UnknownLevel)
{
    // Levels above 3, below 0 and far past the int range all end the run with code 1.
    for (const char* level : {"4", "-1", "1e10"}) {
        SCOPED_TRACE(level);
        RunResult r = run_Plg(std::string("s\nm=mirror(level=") + level + ");\n}\n", {"s", "m", "8", "8"});
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.out.find("-> Error: unknown level request !"), std::string::npos) << r.out;
    }
}
