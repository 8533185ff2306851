// Text: layout with its three origins, blanks, spacing, clipping, the ink,
// the font reader, and the errors of construction and drawing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "dat.h"
#include "pack_fixture.h"
#include "script_fixture.h"
#include "subprocess.h"
#include "text.h"

// A glyph record from rows of '#' (ink) and '.' (transparent).
static std::string glyph(const std::vector<std::string>& rows)
{
    // First byte the width, then the rows top to bottom, ink as 0xFF; the height is not stored, so
    // "#####", "#...#" gives 5 followed by ten bytes.
    std::string g(1, char(rows[0].size()));
    for (const std::string& r : rows)
        for (char c : r) g += c == '#' ? '\xff' : '\0';
    return g;
}

// Blank width 3, height 2: 'A' 5 wide, 'B' 2 wide, 'C' 1 wide with a
// transparent top, byte 0xE9 1 wide; every other code empty.
static std::string test_Font()
{
    // Header blank 3, height 2, then one record for each of the 256 codes, an empty code being a
    // lone zero width: 2 + 256 + 18 pixel bytes = 276 bytes.
    std::string f = {3, 2};
    for (int c = 0; c < 256; c++) {
        if (c == 'A') f += glyph({"#####", "#...#"});
        else if (c == 'B') f += glyph({"##", "##"});
        else if (c == 'C') f += glyph({".", "#"});
        else if (c == 0xE9) f += glyph({"#", "#"});
        else f += '\0';
    }
    return f;
}

class TextTest : public ScriptDir {
protected:
    void SetUp() override
    {
        ScriptDir::SetUp();
        // Each test starts with a pack holding only f.fnt, loaded through dat_Init before any
        // script is compiled.
        write("ralvento.dat", make_Pack({{"f.fnt", test_Font()}}));
        dat_Init("ralvento.dat");
    }
    // The image that label t draws at w x h, as rows of '.' (0) and '#'.
    std::vector<std::string> draw(const std::string& decls, int w, int h)
    {
        // The previous chain is deleted first, so draw can be called repeatedly within one test.
        delete chain;
        chain = compile("x.plg\n" + decls + "\n}\n", "x.plg");
        Gfx* g = plg_Stream(chain->plg_Get("t"), w, h);
        std::vector<std::string> rows;
        for (int y = 0; y < h; y++) {
            std::string row;
            // Any nonzero pixel counts as '#', so the ink value is not checked here.
            for (int x = 0; x < w; x++) row += g->pixels[y * w + x] ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }
};

TEST_F(TextTest, Layout)
{
    struct Case {
        const char* what;
        const char* params;
        std::vector<std::string> rows;   // 16 x 3
    } cases[] = {
        {"left: the next glyph starts width + 1 on", "str=AB,x=1,y=0",
         {".#####.##.......", ".#...#.##.......", "................"}},
        {"right: the last glyph ends at x - 2", "str=AB,x=12,y=1,org=1",
         {"................", "...#####.##.....", "...#...#.##....."}},
        {"right with spacing still ends at x - 2", "str=AB,x=14,y=0,org=1,space=2",
         {"...#####...##...", "...#...#...##...", "................"}},
        {"centre: half the extent, truncated", "str=AB,x=8,y=0,org=2",
         {"....#####.##....", "....#...#.##....", "................"}},
        {"centre of a negative extent rounds toward zero", "str=AB,x=0,y=0,org=2,space=-20",
         {".....#####......", ".....#...#......", "................"}},
        {"an empty glyph advances blank + space + 1", "str=AZB,x=0,y=0,space=1",
         {"#####.......##..", "#...#.......##..", "................"}},
        {"clipped left and top", "str=AB,x=-3,y=-1",
         {".#.##...........", "................", "................"}},
        {"clipped right and bottom", "str=BA,x=12,y=2",
         {"................", "................", "............##.#"}},
        {"entirely left of the image", "str=AB,x=-100,y=0",
         {"................", "................", "................"}},
        {"empty text", "str=,x=0,y=0", {"................", "................", "................"}},
        {"codes above 127 index the font unsigned", "str=\xe9\xe9,x=0,y=0",
         {"#.#.............", "#.#.............", "................"}},
        {"defaults draw at 255, 255: outside", "str=AB", {"................", "................", "................"}},
    };
    // "AB" measures (5 + 1) + (2 + 1) = 9, plus space once between the glyphs. Right at x = 12
    // starts at 3 and ends B at 10; centre at 8 starts at 8 - 9 / 2 = 4; with space -20 the extent
    // -11 halves to -5, so A starts at 5 and B at 5 + 6 - 20 = -9. An empty Z advances 3 + 1 + 1 =
    // 5, putting B at 12.
    for (const Case& c : cases)
        EXPECT_EQ(draw(std::string("t:text(font=f.fnt,") + c.params + ");", 16, 3), c.rows) << c.what;
}

TEST_F(TextTest, TransparentPixelsKeepWhatIsBelow)
{
    // The two Bs sit at columns 0 and 3; C over column 1 leaves the mask unchanged, so the second
    // part tells the layers apart by inks 100 and 200.
    std::vector<std::string> rows = draw("a:text(font=f.fnt,str=BB,x=0,y=0);\nt:text(in=a,font=f.fnt,str=C,x=1,y=0);", 5, 2);
    EXPECT_EQ(rows, (std::vector<std::string>{"##.##", "##.##"}));
    delete chain;
    chain = compile("x.plg\na:text(font=f.fnt,str=B,x=0,y=0,b=100);\nt:text(in=a,font=f.fnt,str=C,x=1,y=0,b=200);\n}\n", "x.plg");
    // In the 2 x 2 image, pixel 1 is (1, 0) and pixel 3 is (1, 1).
    Gfx* g = plg_Stream(chain->plg_Get("t"), 2, 2);
    EXPECT_EQ(g->pixels[1], 100) << "transparent top of C";
    EXPECT_EQ(g->pixels[3], 200) << "ink bottom of C";
}

TEST_F(TextTest, InkIsTheLowByteOfBlue)
{
    struct Case {
        const char* params;
        int ink;
    } cases[] = {
        {"b=300", 44}, {"b=-1", 255}, {"b=7.9", 7}, {"", 255}, {"b=0", 0},
    };
    // Pixel 0 is B's top-left ink: 300 keeps 300 - 256 = 44, -1 gives 255, 7.9 truncates to 7, and
    // no b gives 255.
    for (const Case& c : cases) {
        delete chain;
        chain = compile(std::string("x.plg\nt:text(font=f.fnt,str=B,x=0,y=0,") + c.params + ");\n}\n", "x.plg");
        Gfx* g = plg_Stream(chain->plg_Get("t"), 2, 2);
        EXPECT_EQ(g->pixels[0], c.ink) << c.params;
    }
}

TEST_F(TextTest, RedAndGreenChangeNothing)
{
    std::vector<std::string> plain = draw("t:text(font=f.fnt,str=ABC,x=1,y=0);", 16, 3);
    for (const char* rg : {"r=0,g=0", "r=255,g=7", "r=-9e9,g=1e9"})
        EXPECT_EQ(draw(std::string("t:text(font=f.fnt,str=ABC,x=1,y=0,") + rg + ");", 16, 3), plain) << rg;
}

TEST_F(TextTest, TextWidthAndFontFields)
{
    // The upper-case name still finds f.fnt in the pack. textWidth sums A 5 + 1, the empty Z blank
    // 3 + 1 and B 2 + 1.
    chain = compile("x.plg\nt:text(font=F.FNT,str=AZB);\n}\n", "x.plg");
    Text* t = (Text*)chain->plg_Get("t");
    EXPECT_EQ(t->blank, 3);
    EXPECT_EQ(t->height, 2);
    EXPECT_EQ(t->length, 3);
    EXPECT_EQ(t->textWidth, 6 + 4 + 3);
    EXPECT_STREQ(t->text, "AZB");
    EXPECT_EQ(t->widths['A'], 5);
    EXPECT_EQ(t->glyphs['Z'], nullptr);
    // A's ten pixel bytes, without its width byte.
    EXPECT_EQ(memcmp(t->glyphs['A'], "\xff\xff\xff\xff\xff\xff\0\0\0\xff", 10), 0);
}

// The font reader on a file of the given bytes, with a byte limit.
static int read_Font(const std::string& bytes, long limit)
{
    FILE* f = tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), f);
    // Rewind so the reader starts at the header just written.
    rewind(f);
    int blank, height;
    unsigned char widths[256];
    unsigned char* glyphs[256];
    int ok = text_ReadFont(f, limit, &blank, &height, widths, glyphs);
    fclose(f);
    // Every entry is freed, also after a failed read, so the reader must leave each one null or
    // heap-allocated.
    for (unsigned char* g : glyphs) free(g);
    return ok;
}

TEST(FontReader, RefusesFontsShorterThanTheirRecords)
{
    std::string font = test_Font();
    // A limit of -1 reads to the file's end. The glyph cut keeps 2 + 'A' + 3 = 70 bytes: header,
    // 65 lone width bytes for codes 0 to 64, A's width and two of its ten pixels.
    struct Case {
        const char* what;
        std::string bytes;
        long limit;
        int ok;
    } cases[] = {
        {"complete", font, -1, 1},
        {"complete, limit exactly its size", font, (long)font.size(), 1},
        {"trailing bytes are not read", font + "xyz", (long)font.size(), 1},
        {"last width byte missing", font.substr(0, font.size() - 1), -1, 0},
        {"inside a glyph's pixels", font.substr(0, 2 + 'A' + 3), -1, 0},
        {"limit ends before the file", font + "xyz", (long)font.size() - 1, 0},
        {"header only", font.substr(0, 2), -1, 0},
        {"empty", "", -1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(read_Font(c.bytes, c.limit), c.ok) << c.what;
}

TEST(TextErrors, MessagesAndExitCodes)
{
    std::string font = test_Font();
    // Ten bytes short: 22 lone width bytes follow the last ink record at 0xE9 (233), so those of
    // codes 246 to 255 are gone.
    std::string cut = font.substr(0, font.size() - 10);
    struct Case {
        const char* what;
        std::string decl;
        std::string pack;
        std::string line;
    } cases[] = {
        {"origin 3", "t:text(font=f.fnt,str=A,org=3);", make_Pack({{"f.fnt", font}}), "-> Error: unknown text origin !\n"},
        {"origin -1 even without text", "t:text(font=f.fnt,org=-1);", make_Pack({{"f.fnt", font}}),
         "-> Error: unknown text origin !\n"},
        {"missing font", "t:text(font=g.fnt,str=A);", make_Pack({{"f.fnt", font}}), "-> Error: font 'g.fnt' not found !\n"},
        {"no font word", "t:text(str=A);", make_Pack({{"f.fnt", font}}), "-> Error: font '' not found !\n"},
        {"font cut short at the end of the pack", "t:text(font=f.fnt,str=A);", make_Pack({{"f.fnt", cut}}),
         "-> Error: font 'f.fnt' is shorter than its glyphs !\n"},
        {"font cut short before the next member", "t:text(font=f.fnt,str=A);",
         make_Pack({{"f.fnt", cut}, {"g.fnt", font}}), "-> Error: font 'f.fnt' is shorter than its glyphs !\n"},
        // The next member's first byte would do as the missing last width.
        {"font one byte short before a member starting with 0", "t:text(font=f.fnt,str=A);",
         make_Pack({{"f.fnt", font.substr(0, font.size() - 1)}, {"z.bin", std::string("\0z", 2)}}),
         "-> Error: font 'f.fnt' is shorter than its glyphs !\n"},
        {"value request", "t:text(font=f.fnt);\nv:oscilator(amp=t);", make_Pack({{"f.fnt", font}}),
         "-> Error: value request on stream plugin !\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the oscilator case asks for a value, by name v with no size; stream runs pass 8 x
        // 8.
        bool value = c.decl.find("oscilator") != std::string::npos;
        std::vector<std::string> argv = {MORVEK_PLGRUN, "x.plg", value ? "v" : "t"};
        if (!value) argv.insert(argv.end(), {"8", "8"});
        RunResult r = run_In_Dir(argv, {{"ralvento.plg", "x.plg\n" + c.decl + "\n}\n"}, {"ralvento.dat", c.pack}});
        // Each error exits with 1 and its message is looked for on standard output.
        EXPECT_EQ(r.code, 1) << r.out << r.err;
        EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
    }
}

TEST(TextErrors, CompleteFontBeforeAnotherMemberLoads)
{
    std::string font = test_Font();
    // B is 2 x 2 at ink 3, so the frame sums to 4 * 3 = 12; the second copy of the font in g.fnt
    // must not spoil reading f.fnt.
    RunResult r = run_In_Dir({MORVEK_PLGRUN, "x.plg", "t", "8", "2"},
                             {{"ralvento.plg", "x.plg\nt:text(font=f.fnt,str=B,x=0,y=0,b=3);\n}\n"},
                              {"ralvento.dat", make_Pack({{"f.fnt", font}, {"g.fnt", font}})}});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("frame 0: 8x2 sum=12\n"), std::string::npos) << r.out;
}
