// Picture loading: PNG members of a pack become grey images, by colour type
// and depth; missing and damaged members give null.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "dat.h"
#include "gfx.h"
#include "pack_fixture.h"

using GfxLoad = PackDir;

// Appends v as four bytes, most significant first, the byte order PNG uses for lengths and CRCs;
// 256 gives 00 00 01 00.
static void put_Be32(std::string& s, uint32_t v)
{
    for (int i = 3; i >= 0; i--) s += char(v >> (8 * i));
}

static void put_Chunk(std::string& png, const char* type, const std::string& body)
{
    // The length counts only the body, so an empty IEND still takes 12 bytes: 4 length, 4 type, 0
    // body, 4 CRC.
    put_Be32(png, (uint32_t)body.size());
    std::string typed = std::string(type, 4) + body;
    png += typed;
    // The CRC covers the four type bytes and the body but not the length, so it is computed over
    // typed rather than over what png has just gained.
    put_Be32(png, (uint32_t)crc32(0, (const Bytef*)typed.data(), (uInt)typed.size()));
}

// A one-row PNG of `samples` (bytes as stored, filter 0) with an optional palette.
static std::string make_Png(int width, int colour_type, int depth, const std::string& samples,
                            const std::string& palette = "")
{
    // head collects the IHDR body: width, height 1, depth, colour type, then three zero bytes for
    // compression, filter method and no interlacing.
    std::string png = "\x89PNG\r\n\x1a\n", head;
    put_Be32(head, (uint32_t)width);
    put_Be32(head, 1);
    head += char(depth);
    head += char(colour_type);
    head += std::string(3, '\0');
    put_Chunk(png, "IHDR", head);
    if (!palette.empty()) put_Chunk(png, "PLTE", palette);
    // Each scanline starts with its filter byte; 0 means the samples follow exactly as given.
    std::string raw = std::string(1, '\0') + samples;
    // compressBound gives room for the worst case, compress lowers n to the real length, and the
    // resize trims the spare bytes.
    uLongf n = compressBound(raw.size());
    std::string z(n, '\0');
    compress((Bytef*)z.data(), &n, (const Bytef*)raw.data(), raw.size());
    z.resize(n);
    put_Chunk(png, "IDAT", z);
    put_Chunk(png, "IEND", "");
    return png;
}

// Each int is cut to one byte, so 255 is stored as the byte 0xFF.
static std::string bytes(std::initializer_list<int> v)
{
    std::string s;
    for (int b : v) s += char(b);
    return s;
}

TEST_F(GfxLoad, ConvertsEveryKindOfPicture)
{
    // Palette entry i is (i, i, i), so every index of the ramp should come back as grey level i.
    std::string ramp, ramp_palette;
    for (int i = 0; i < 256; i++) {
        ramp += char(i);
        ramp_palette += std::string(3, char(i));
    }
    // The weights 307/600/117 add up to 1024: red 255 x 307 / 1024 = 76.45 gives 76, green 149,
    // blue 29, and white 255 x 1024 / 1024 gives 255.
    std::string primaries = bytes({255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    // Packed indices are read high bits first: 4-bit 0x01, 0x23 gives 0, 1, 2, 3, and 2-bit 0xE4 =
    // 11 10 01 00 gives 3, 2, 1, 0, hence 255, 29, 149, 76.
    struct Case {
        const char* behaviour;
        std::string png;
        std::vector<int> grey;
    } cases[] = {
        {"grey-ramp palette gives the levels", make_Png(256, 3, 8, ramp, ramp_palette), {}},
        {"palette primaries weigh 307/600/117",
         make_Png(4, 3, 8, bytes({0, 1, 2, 3}), bytes({255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255})),
         {76, 149, 29, 255}},
        {"4-bit palette looks its indices up", make_Png(4, 3, 4, bytes({0x01, 0x23}), primaries), {76, 149, 29, 255}},
        {"2-bit palette looks its indices up", make_Png(4, 3, 2, bytes({0xE4}), primaries), {255, 29, 149, 76}},
        {"RGB primaries and white", make_Png(4, 2, 8, bytes({255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255})),
         {76, 149, 29, 255}},
        // 100 x 1024 exactly, and 205736 = 200 x 1024 + 936: one unit more or
        // less on any weight moves one of the two across a whole level
        {"RGB weights are exact", make_Png(2, 2, 8, bytes({100, 100, 100, 200, 200, 208})), {100, 200}},
        {"grey keeps its level", make_Png(3, 0, 8, bytes({0, 77, 255})), {0, 77, 255}},
        {"grey with alpha gives the grey", make_Png(2, 4, 8, bytes({90, 0, 200, 255})), {90, 200}},
        {"RGB with alpha drops the alpha", make_Png(2, 6, 8, bytes({255, 0, 0, 0, 0, 0, 255, 7})), {76, 29}},
        {"16-bit grey gives the high byte", make_Png(2, 0, 16, bytes({0x12, 0xFF, 0xAB, 0x00})), {0x12, 0xAB}},
        {"16-bit RGB gives the weighted high bytes", make_Png(1, 2, 16, bytes({0, 9, 255, 9, 0, 9})), {149}},
    };
    // The first case's expected levels 0 to 255 are filled in here because its brace list leaves
    // them empty.
    for (int i = 0; i < 256; i++) cases[0].grey.push_back(i);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // The member is stored as pic.png but asked for as PIC.PNG, so each case also expects the
        // name lookup to ignore case.
        write("p.dat", make_Pack({{"pic.png", c.png}}));
        dat_Init("p.dat");
        Gfx* g = gfx_Load("PIC.PNG");
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->width, (int)c.grey.size());
        ASSERT_EQ(g->height, 1);
        for (int x = 0; x < g->width; x++) EXPECT_EQ(g->pixels[x], c.grey[x]) << "pixel " << x;
        // Each picture is released before the next case rewrites the pack.
        gfx_Done(g);
    }
}

TEST_F(GfxLoad, MissingOrDamagedMemberGivesNull)
{
    std::string png = make_Png(3, 0, 8, bytes({1, 2, 3}));
    // Cutting 20 bytes removes the 12-byte IEND and the last 8 bytes of IDAT, its CRC and 4 bytes
    // of compressed data.
    write("p.dat", make_Pack({{"cut.png", png.substr(0, png.size() - 20)}, {"junk.png", "not a picture"}}));
    dat_Init("p.dat");
    EXPECT_EQ(gfx_Load("absent.png"), nullptr);
    EXPECT_EQ(gfx_Load("cut.png"), nullptr);
    EXPECT_EQ(gfx_Load("junk.png"), nullptr);
}
