// fontwrite: the font it writes is a complete font in the engine's format,
// the same bytes every time, with a glyph for every printable character,
// and its larger size is the small one enlarged pixel for pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "subprocess.h"
#include "text.h"

struct Font {
    int blank = 0, height = 0;
    unsigned char widths[256] = {};
    unsigned char* glyphs[256] = {};
    ~Font()
    {
        for (unsigned char* g : glyphs) free(g);
    }
};

// The font that fontwrite writes with `args` after the output name.
static std::string write_Font(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {MORVEK_FONTWRITE, "/dev/stdout"};
    argv.insert(argv.end(), args.begin(), args.end());
    RunResult r = run_In_Dir(argv, {});
    EXPECT_EQ(r.code, 0) << r.err;
    return r.out;
}

static void read(const std::string& bytes, Font* f)
{
    FILE* file = fmemopen((void*)bytes.data(), bytes.size(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(text_ReadFont(file, (long)bytes.size(), &f->blank, &f->height, f->widths, f->glyphs), 1);
    fclose(file);
}

TEST(FontWrite, CompleteDeterministicFont)
{
    std::string bytes = write_Font({});
    EXPECT_EQ(write_Font({}), bytes);
    Font f;
    read(bytes, &f);
    EXPECT_EQ(f.blank, 3);
    EXPECT_EQ(f.height, 9);
    size_t size = 2 + 256;
    for (int c = 0; c < 256; c++) {
        size += (size_t)f.widths[c] * f.height;
        // '_' stands for a blank in the show's texts: no glyph.
        bool printable = c >= '!' && c <= '~' && c != '_';
        EXPECT_EQ(f.widths[c] != 0, printable) << c;
        if (!printable) continue;
        int left = 0, right = 0;
        for (int j = 0; j < f.height; j++) {
            left += f.glyphs[c][j * f.widths[c]] != 0;
            right += f.glyphs[c][j * f.widths[c] + f.widths[c] - 1] != 0;
        }
        EXPECT_GT(left, 0) << "glyph " << (char)c << " is cut to its ink on the left";
        EXPECT_GT(right, 0) << "glyph " << (char)c << " is cut to its ink on the right";
    }
    EXPECT_EQ(bytes.size(), size) << "nothing after the last record";
    EXPECT_EQ(f.widths['A'], 5);
    EXPECT_EQ(f.widths['I'], 3);
    EXPECT_EQ(f.widths['.'], 1);
}

TEST(FontWrite, LargerSizeIsThePixelsEnlarged)
{
    Font small, large;
    read(write_Font({"1"}), &small);
    read(write_Font({"2"}), &large);
    EXPECT_EQ(large.blank, 2 * small.blank);
    EXPECT_EQ(large.height, 2 * small.height);
    for (int c = '!'; c <= '~'; c++) {
        ASSERT_EQ(large.widths[c], 2 * small.widths[c]) << c;
        int w = large.widths[c];
        for (int j = 0; j < large.height; j++)
            for (int i = 0; i < w; i++)
                ASSERT_EQ(large.glyphs[c][j * w + i], small.glyphs[c][(j / 2) * small.widths[c] + i / 2])
                    << (char)c << " at " << i << "," << j;
    }
}

TEST(FontWrite, RefusesBadScales)
{
    for (const char* scale : {"0", "5", "x"}) {
        RunResult r = run_In_Dir({MORVEK_FONTWRITE, "f.fnt", scale}, {});
        EXPECT_NE(r.code, 0) << scale;
    }
}
