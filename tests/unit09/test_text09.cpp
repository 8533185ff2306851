// Text in version 0.9: the font is a plain file of the scene's directory,
// the trace line names font and text, a missing or short font stops the
// scene, and the drawing is version 0.7's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene_fixture.h"
#include "text.h"

namespace {

struct Picture : Stream {
    std::vector<unsigned char> pixels;
    Gfx g{};
    Picture(int w, int h) : Stream(nullptr), pixels((size_t)w * h, 0)
    {
        g.w = w;
        g.h = h;
        g.pixels = pixels.data();
    }
    using Stream::Plug;
    Gfx* Plug(int, int) override { return &g; }
};

// Blank width 3, height 2; only 'A' has a glyph: 2 wide, ink at (0,0), (1,1).
std::string tiny_Font()
{
    std::string f = {3, 2};
    for (int c = 0; c < 256; c++) {
        if (c != 'A') {
            f += '\0';
            continue;
        }
        f += std::string("\x02\x01\x00\x00\x01", 5);
    }
    return f;
}

using Text09 = SceneDir;

}   // namespace

TEST_F(Text09, FontFromAPlainFileAndVersion07Drawing)
{
    write("tiny.fnt", tiny_Font());
    compile("t:text(str=A_A,font=tiny.fnt,x=1,y=2,b=200);\n");
    testing::internal::CaptureStdout();
    Text* t = new Text(chain, chain->plugin);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " \376 t:text -> (tiny.fnt)='A_A'\n");
    EXPECT_EQ(t->textWidth, 3 + 4 + 3);
    Picture in(12, 5);
    t->in = &in;
    t->Plug(12, 5);
    // 'A' at x 1 and, after its advance of 3 and the blank's of 4, at x 8.
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 12; x++) {
            bool ink = (x == 1 && y == 2) || (x == 2 && y == 3) || (x == 8 && y == 2) || (x == 9 && y == 3);
            ASSERT_EQ(in.pixels[y * 12 + x], ink ? 200 : 0) << x << "," << y;
        }
}

TEST_F(Text09, MissingOrShortFontStopsTheScene)
{
    std::string font = tiny_Font();
    write("short.fnt", font.substr(0, font.size() - 1));
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"none.fnt", "font 'none.fnt' not found"},
        {"short.fnt", "font 'short.fnt' is shorter than its glyphs"},
    };
    for (auto& c : cases) {
        compile(std::string("t:text(str=A,font=") + c.name + ");\n");
        ExitCapture e = capture_Exit([&] { new Text(chain, chain->plugin); });
        EXPECT_EQ(e.code, 1);
        EXPECT_EQ(e.out, std::string(" \376 t:text -> (") + c.name + ")='A'\n-> Error: " + c.message + " !\n");
        delete chain;
        chain = nullptr;
    }
}
