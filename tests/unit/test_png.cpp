// PNG reader: conformance with libpng over every picture kind, the result
// codes of damaged and odd files, texts, the side file, the slot limits and
// the per-program settings. Each test runs in a temporary directory, since
// the reader appends to "pngextra.tmp" in the current one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "lib_pngi.h"
#include "png_reference.h"
#include "png_writer.h"

namespace fs = std::filesystem;

// One read_PNG outcome with every buffer the reader hands back copied into owned containers, so
// results compare by value; has_text[i] tells an absent text from an empty one, which the Texts
// test needs for slot 2.
struct Decoded {
    int code;
    PngInfo info;      // texts and side-file name are cleared once read
    Bytes pixels;
    std::string texts[5];
    bool has_text[5];
    std::string side_file;
};

// Runs read_PNG over an in-memory stream (POSIX fmemopen), copies out the pixels, texts and
// side-file name, and clears those pointers in info. The returned value then holds no pointer into
// the reader. Each call ends with remove_all_tempfiles, so no slot contents carry over into the
// next decode.
static Decoded decode(const Bytes& file)
{
    Decoded d{};
    // fmemopen takes a non-const buffer, hence the const_cast; the "rb" mode keeps the stream
    // read-only, so the caller's bytes are left unchanged.
    FILE* f = fmemopen(const_cast<uint8_t*>(file.data()), file.size(), "rb");
    d.code = read_PNG(f, &d.info);
    fclose(f);
    if (d.info.pixels) {
        // One byte per sample below depth 16, even for 1-, 2- and 4-bit pictures, and two bytes at
        // depth 16; e.g. a 2 x 1 RGB picture at depth 16 gives 2 * 1 * 3 * 2 = 12 bytes, as
        // SampleLayout expects.
        size_t n = (size_t)d.info.width * d.info.height * d.info.channels * (d.info.bit_depth == 16 ? 2 : 1);
        d.pixels.assign(d.info.pixels, d.info.pixels + n);
        free(d.info.pixels);
        d.info.pixels = nullptr;
    }
    for (int i = 0; i < 5; i++) {
        d.has_text[i] = d.info.texts[i] != nullptr;
        if (d.has_text[i]) d.texts[i] = d.info.texts[i];
        d.info.texts[i] = nullptr;
    }
    if (d.info.side_file) d.side_file = d.info.side_file;
    d.info.side_file = nullptr;
    // Clears the reader's slots after every decode, so one test can decode several files in a row.
    remove_all_tempfiles();
    return d;
}

// Reads the whole file as raw bytes; a missing file gives an empty vector.
static Bytes read_file(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// tEXt chunk data: the keyword, a NUL separator, then the text with no terminator.
static Bytes text_data(const std::string& keyword, const std::string& text)
{
    Bytes d(keyword.begin(), keyword.end());
    d.push_back(0);
    d.insert(d.end(), text.begin(), text.end());
    return d;
}

// zTXt chunk data: the keyword, a NUL, compression method byte 0, then a zlib stream whose two
// header bytes are chosen by the caller, so Texts can pass a header the reader refuses.
static Bytes ztext_data(const std::string& keyword, const std::string& text, uint16_t header = 0x789C)
{
    Bytes d(keyword.begin(), keyword.end());
    d.insert(d.end(), {0, 0});
    Bytes z = png_ZlibStream(Bytes(text.begin(), text.end()), header);
    d.insert(d.end(), z.begin(), z.end());
    return d;
}

// The seed depends only on the size (13 x 7 gives 13 * 31 + 7 = 410), so equal sizes give equal
// samples; callers that change the colour type call png_FillRandom again.
static PngSpec grey_picture(uint32_t w = 13, uint32_t h = 7, int depth = 8)
{
    PngSpec s;
    s.width = w;
    s.height = h;
    s.depth = depth;
    png_FillRandom(s, w * 31 + h);
    return s;
}

// Each entry is three equal bytes i, so 257 entries make 771 bytes; the uint8_t cast wraps entry
// 256 back to 0.
static Bytes grey_palette(int entries)
{
    Bytes p;
    for (int i = 0; i < entries; i++) p.insert(p.end(), {(uint8_t)i, (uint8_t)i, (uint8_t)i});
    return p;
}

// Each test gets a fresh directory from mkdtemp as its working directory, and png_Program and
// png_Warnings are reset, so no test sees another's side file, settings or warning count.
class Png : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/morvek_png_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // The old directory is saved before the change so TearDown can return to it before
        // deleting the temporary one.
        old_ = fs::current_path();
        fs::current_path(dir_);
        saved_ = png_Program;
        // A slot of 409600 bytes holds exactly 640 * 640 one-byte pixels, the boundary
        // SlotCapacity tests; these settings name and write the side file, as in the first
        // ProgramSettings case.
        png_Program = {1, 1, 409600};
        // WarningsDoNotStopTheDecode counts warnings from this zero.
        png_Warnings = 0;
    }
    void TearDown() override
    {
        png_Program = saved_;
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    fs::path dir_, old_;
    PngProgram saved_;
};

// ---- conformance

struct Kind {
    // A colour type and bit-depth pair; the list below holds the fifteen pairs the PNG standard
    // allows.
    int colour_type, depth;
};

// 15 kinds x 2 interlace modes x 6 filter values x 5 sizes give 900 pictures. Each is checked
// against libpng and against png_Expected, so the two references must also agree with each other.
TEST_F(Png, EveryKindDepthFilterAndInterlaceMatchesLibpng)
{
    const Kind kinds[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                          {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
    const uint32_t sizes[][2] = {{1, 1}, {3, 3}, {13, 7}, {37, 21}, {9, 17}};
    for (const Kind& k : kinds)
        for (int interlace = 0; interlace < 2; interlace++)
            for (int filter = 0; filter <= 5; filter++)
                for (const auto& wh : sizes) {
                    PngSpec s;
                    s.width = wh[0];
                    s.height = wh[1];
                    s.colour_type = k.colour_type;
                    s.depth = k.depth;
                    s.interlace = interlace;
                    s.filter = filter;
                    // A full palette for the depth: 2 entries at depth 1, 16 at depth 4, 256 at
                    // depth 8.
                    if (k.colour_type == 3) s.palette = grey_palette(1 << std::min(k.depth, 8));
                    // Varies the samples per case; e.g. type 3, depth 4, filter 2, width 13 gives
                    // 300 + 28 + 2 + 13 = 343.
                    png_FillRandom(s, (uint32_t)(k.colour_type * 100 + k.depth * 7 + filter + wh[0]));
                    Bytes file = png_Encode(s), ref;
                    SCOPED_TRACE(::testing::Message() << "type " << k.colour_type << " depth " << k.depth
                                                      << " interlace " << interlace << " filter " << filter
                                                      << " size " << wh[0] << "x" << wh[1]);
                    // ASSERT stops the loops at the first failing case, and the trace above names
                    // it.
                    ASSERT_TRUE(png_ReferenceDecode(file, ref));
                    Decoded d = decode(file);
                    ASSERT_EQ(d.code, 0);
                    ASSERT_EQ(d.pixels, ref);
                    ASSERT_EQ(d.pixels, png_Expected(s));
                }
}

// The same RGBA picture has its IDAT data cut into pieces of 1 byte, 7 bytes and 5 bytes with
// empty IDATs between, or kept whole (piece 0); the reader must join the pieces into one stream.
TEST_F(Png, ImageDataSplitOverManyChunksDecodesTheSame)
{
    struct Split {
        const char* name;
        size_t piece;
        bool empty;
    };
    const Split splits[] = {{"one byte per chunk", 1, false},
                            {"seven bytes per chunk", 7, false},
                            {"empty chunks between", 5, true},
                            {"one chunk", 0, false}};
    for (int interlace = 0; interlace < 2; interlace++)
        for (const Split& sp : splits) {
            SCOPED_TRACE(sp.name);
            PngSpec s;
            s.width = 29;
            s.height = 11;
            s.colour_type = 6;
            s.interlace = interlace;
            s.filter = 5;
            png_FillRandom(s, 7);
            s.idat_split = sp.piece;
            s.empty_idats = sp.empty;
            Bytes file = png_Encode(s), ref;
            ASSERT_TRUE(png_ReferenceDecode(file, ref));
            Decoded d = decode(file);
            ASSERT_EQ(d.code, 0);
            EXPECT_EQ(d.pixels, ref);
        }
}

// Text, zTXt, private, gAMA and tRNS chunks before the image data and a text after it must change
// no pixel, while their values still reach info.
TEST_F(Png, AncillaryAndUnknownChunksLeaveThePixelsAlone)
{
    PngSpec s = grey_picture(21, 9);
    s.colour_type = 3;
    s.palette = grey_palette(256);
    png_FillRandom(s, 3);
    s.before = {{"tEXt", text_data("Title", "a title")},
                {"zTXt", ztext_data("Comment", "a comment")},
                {"prIv", {1, 2, 3}},
                {"gAMA", {0, 0, 0xB1, 0x8F}},
                {"tRNS", {0, 128, 255}}};
    // A text placed after the image data is still read: slot 2 is filled from it.
    s.after = {{"tEXt", text_data("Software", "ours")}};
    s.idat_split = 10;
    Bytes file = png_Encode(s), ref;
    ASSERT_TRUE(png_ReferenceDecode(file, ref));
    Decoded d = decode(file);
    ASSERT_EQ(d.code, 0);
    EXPECT_EQ(d.pixels, ref);
    EXPECT_EQ(d.texts[4], "a title");
    EXPECT_EQ(d.texts[2], "ours");
    // gAMA data 0x0000B18F is 45455, read as 45455 / 100000 = 0.45455.
    EXPECT_DOUBLE_EQ(d.info.gamma, 0.45455);
    // Three tRNS bytes set entries 0 to 2, so entry 1 reads 128; entry 3, which no tRNS byte
    // covers, reads 255.
    EXPECT_EQ(d.info.palette_alpha[1], 128);
    EXPECT_EQ(d.info.palette_alpha[3], 255);
}

// An unknown chunk with an upper-case first letter, which PNG marks critical, is still accepted,
// and so is a file whose signature follows a 128-byte prefix.
TEST_F(Png, UnknownCriticalChunkAndMacBinaryPrefixAreAccepted)
{
    PngSpec s = grey_picture();
    s.before = {{"XXXX", {9, 9}}};
    s.prefix = true;
    Decoded d = decode(png_Encode(s));
    ASSERT_EQ(d.code, 0);
    EXPECT_EQ(d.pixels, png_Expected(s));
    EXPECT_FALSE(fs::exists("pngextra.tmp"));   // fourth letter upper case: not safe to copy
}

// The 3 x 3 interlaced picture must come out in the same row order and values as the plain one.
TEST_F(Png, InterlacedThreeByThreeEqualsThePlainPicture)
{
    PngSpec s = grey_picture(3, 3);
    s.colour_type = 2;
    png_FillRandom(s, 11);
    Decoded plain = decode(png_Encode(s));
    s.interlace = 1;
    Decoded laced = decode(png_Encode(s));
    ASSERT_EQ(plain.code, 0);
    ASSERT_EQ(laced.code, 0);
    EXPECT_EQ(laced.pixels, plain.pixels);
}

// Sub-byte samples are scaled to 0..255 (depth 1 gives 0 or 255, depth 2 gives steps of 85);
// 16-bit samples come out as two bytes, high byte first, so 0x0102 gives 1, 2.
TEST_F(Png, SampleLayout)
{
    PngSpec one = grey_picture(4, 1, 1);
    one.samples = {0, 1, 1, 0};
    EXPECT_EQ(decode(png_Encode(one)).pixels, (Bytes{0, 255, 255, 0}));
    PngSpec two = grey_picture(4, 1, 2);
    two.samples = {0, 1, 2, 3};
    EXPECT_EQ(decode(png_Encode(two)).pixels, (Bytes{0, 85, 170, 255}));
    PngSpec rgb16 = grey_picture(2, 1, 16);
    rgb16.colour_type = 2;
    rgb16.samples = {0x0102, 0x0304, 0x0506, 0xA0B0, 0xC0D0, 0xE0F0};
    EXPECT_EQ(decode(png_Encode(rgb16)).pixels, (Bytes{1, 2, 3, 4, 5, 6, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0}));
}

// ---- header, chunk layer and result codes

static Bytes with_ihdr(int depth, int colour_type, uint32_t w = 4, uint32_t h = 2)
{
    // The PNG signature and an IHDR with interlace 0, and nothing after it; callers append the
    // chunks each case needs.
    Bytes f = {137, 80, 78, 71, 13, 10, 26, 10};
    Bytes c = png_Chunk("IHDR", png_Ihdr(w, h, depth, colour_type, 0));
    f.insert(f.end(), c.begin(), c.end());
    return f;
}

static void add_chunk(Bytes& f, const std::string& type, const Bytes& data)
{
    Bytes c = png_Chunk(type, data);
    f.insert(f.end(), c.begin(), c.end());
}

// Maps one damaged or odd file to each result code: -6 for a refused header or chunk, -9 for a
// picture with no image data, -4 for a file that ends inside a chunk, -7 for a zero width or
// height.
TEST_F(Png, ResultCodes)
{
    struct Case {
        const char* name;
        Bytes file;
        int code;
    };
    std::vector<Case> cases;
    Bytes garbage(200, 'x');
    cases.push_back({"no signature at 0 or 128", garbage, -6});
    Bytes digit = with_ihdr(8, 0);
    // A chunk type must be made of letters only; a digit refuses the file.
    add_chunk(digit, "pr1v", {});
    cases.push_back({"chunk type with a digit", digit, -6});
    Bytes rgb4 = with_ihdr(4, 2);
    cases.push_back({"depth 4 with colour type 2", rgb4, -6});
    Bytes depth3 = with_ihdr(3, 0);
    cases.push_back({"depth 3", depth3, -6});
    Bytes short_ihdr = {137, 80, 78, 71, 13, 10, 26, 10};
    add_chunk(short_ihdr, "IHDR", {0, 0, 0, 1});
    cases.push_back({"IHDR shorter than 13", short_ihdr, -6});
    Bytes plte2 = with_ihdr(8, 3);
    add_chunk(plte2, "PLTE", {1, 2});
    cases.push_back({"PLTE of 2 bytes", plte2, -6});
    Bytes no_idat = with_ihdr(8, 3);
    add_chunk(no_idat, "PLTE", {1, 2, 3});
    add_chunk(no_idat, "IEND", {});
    // A 3-byte PLTE is accepted, so this case fails only for lack of image data.
    cases.push_back({"IHDR, PLTE and IEND only", no_idat, -9});
    Bytes no_crc = png_Encode(grey_picture());
    // IEND carries no data, so its 4 CRC bytes are the last 4 bytes of the file.
    no_crc.resize(no_crc.size() - 4);
    cases.push_back({"file ends before IEND's CRC", no_crc, -4});
    Bytes short_gama = with_ihdr(8, 0);
    add_chunk(short_gama, "gAMA", {1, 2});
    cases.push_back({"gAMA shorter than 4", short_gama, -6});
    Bytes short_trns = with_ihdr(8, 2);
    add_chunk(short_trns, "tRNS", {1, 2, 3, 4});
    cases.push_back({"colour tRNS shorter than 6", short_trns, -6});
    PngSpec bad_method = grey_picture();
    // The byte after the NUL is the compression method; 1 refuses the whole picture, whereas a
    // refused zlib header in a zTXt only skips that text (see Texts).
    bad_method.before = {{"zTXt", {'T', 'i', 't', 'l', 'e', 0, 1, 0x78, 0x9C}}};
    cases.push_back({"zTXt with compression method 1", png_Encode(bad_method), -6});
    PngSpec wide = grey_picture(1, 1);
    wide.width = 0;
    // A zero-size picture has no samples; png_Encode still writes image data, which gives -7.
    wide.samples.clear();
    cases.push_back({"width 0 with image data: an invalid picture", png_Encode(wide), -7});
    PngSpec flat = grey_picture(1, 1);
    flat.height = 0;
    flat.samples.clear();
    cases.push_back({"height 0 with image data: an invalid picture", png_Encode(flat), -7});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.file).code, c.code);
    }
}

// Bytes 10, 11 and 12 of the IHDR data are the compression, filter and interlace methods, and any
// value the PNG standard does not define gives -6.
TEST_F(Png, HeaderRefusalsAndReadsCutShortInsideFixedFields)
{
    // A chunk whose stated length the file does not hold: the fixed fields
    // of IHDR, gAMA, cHRM, pHYs, oFFs and the PLTE entries give -4.
    auto cut = [](Bytes f, const std::string& type, uint32_t length, size_t present) {
        // cut writes the big-endian length and the type, then only present bytes of filler, with
        // no CRC; the last case writes only the 4 length bytes.
        for (int i = 3; i >= 0; i--) f.push_back((uint8_t)(length >> (8 * i)));
        f.insert(f.end(), type.begin(), type.end());
        f.insert(f.end(), present, 7);
        return f;
    };
    auto ihdr_with = [](int byte, int value) {
        Bytes f = {137, 80, 78, 71, 13, 10, 26, 10};
        Bytes h = png_Ihdr(4, 2, 8, 0, 0);
        h[byte] = (uint8_t)value;
        add_chunk(f, "IHDR", h);
        return f;
    };
    const Bytes signature = {137, 80, 78, 71, 13, 10, 26, 10};
    struct Case {
        const char* name;
        Bytes file;
        int code;
    } cases[] = {
        {"compression method 1", ihdr_with(10, 1), -6},
        {"filter method 1", ihdr_with(11, 1), -6},
        {"interlace method 2", ihdr_with(12, 2), -6},
        {"IHDR cut after 5 of 13 bytes", cut(signature, "IHDR", 13, 5), -4},
        {"gAMA cut after 2 of 4 bytes", cut(with_ihdr(8, 0), "gAMA", 4, 2), -4},
        {"cHRM cut after 31 of 32 bytes", cut(with_ihdr(8, 0), "cHRM", 32, 31), -4},
        {"pHYs cut after 8 of 9 bytes", cut(with_ihdr(8, 0), "pHYs", 9, 8), -4},
        {"oFFs cut after 3 of 9 bytes", cut(with_ihdr(8, 0), "oFFs", 9, 3), -4},
        {"PLTE cut after 4 of 9 bytes", cut(with_ihdr(8, 3), "PLTE", 9, 4), -4},
        {"chunk header cut after its length", cut(with_ihdr(8, 0), "", 0, 0), -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.file).code, c.code);
    }
}

// Every chunk occupies 4 length + 4 type + data + 4 CRC bytes. Starting after the 8-byte
// signature, the IHDR CRC sits at 8 + 8 + 13 = 29 and the next chunk starts at 8 + 25 = 33. The
// loop flips each CRC in turn, and the reader must decode all chunks as they stand.
TEST_F(Png, DamagedCrcsAndASecondPaletteAreIgnored)
{
    // Every chunk's CRC field flipped: the chunks decode as they stand.
    PngSpec grey = grey_picture();
    Bytes file = png_Encode(grey);
    for (size_t at = 8; at + 12 <= file.size();) {
        uint32_t length = (uint32_t)file[at] << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
        file[at + 8 + length] ^= 0xFF;
        at += 12 + length;
    }
    Decoded d = decode(file);
    EXPECT_EQ(d.code, 0);
    EXPECT_EQ(d.pixels, png_Expected(grey));

    // A second PLTE, even one too short to read, is skipped: the first stays.
    PngSpec pal = grey_picture(5, 3);
    pal.colour_type = 3;
    png_FillRandom(pal, 9, 4);
    // Twelve bytes make 4 entries; the counts and entries checked below come from this palette, so
    // neither the 6-byte nor the 2-byte second PLTE replaced it.
    pal.palette = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    for (const Bytes& second : {Bytes{1, 2, 3, 4, 5, 6}, Bytes{1, 2}}) {
        pal.before = {{"PLTE", second}};
        Decoded p = decode(png_Encode(pal));
        EXPECT_EQ(p.code, 0);
        EXPECT_EQ(p.info.palette_count, 4);
        EXPECT_EQ(p.info.palette[1][0], 40);
        EXPECT_EQ(p.info.palette[3][2], 120);
        EXPECT_EQ(p.pixels, png_Expected(pal));
    }
}

// Each header is the smallest multiple of 31 above 0x0807: 0x0807 is 2055, 2055 % 31 = 9, and 2055
// + 22 = 2077, that is 0x081D. This gives CINFO 0 and method 8. Width 31 makes rows of 32 bytes,
// so 16 rows are exactly two 256-byte windows.
TEST_F(Png, StreamEndingExactlyOnAWindowBoundary)
{
    // Rows of a filter byte and the samples: 16 rows of 1 + 15 bytes fill a
    // 256-byte window (CINFO 0) exactly, 256 rows of 1 + 127 bytes the
    // 32768-byte one; the final flush then hands over 0 bytes.
    struct Case {
        const char* name;
        uint32_t w, h;
        uint16_t zlib_header;
    } cases[] = {
        {"256-byte window", 15, 16, 0x0807 + 31 - 0x0807 % 31},
        {"two 256-byte windows", 31, 16, 0x0807 + 31 - 0x0807 % 31},
        {"32768-byte window", 127, 256, 0x789C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PngSpec s = grey_picture(c.w, c.h);
        s.zlib_header = c.zlib_header;
        Decoded d = decode(png_Encode(s));
        ASSERT_EQ(d.code, 0);
        EXPECT_EQ(d.pixels, png_Expected(s));
    }
}

// 0x789C is 30876 = 31 * 996, so it passes the check; 0x789D fails it. 0x881C has CINFO 8, 0x78BB
// sets the preset-dictionary bit, and 0x7709 has method 7. Every refusal gives -10.
TEST_F(Png, ZlibHeader)
{
    struct Case {
        const char* name;
        uint16_t header;
        int code;
    };
    const Case cases[] = {
        {"CINFO 7, a 32768-byte window", 0x789C, 0},
        {"CINFO 8 is refused", 0x881C, -10},
        {"preset dictionary bit", 0x78BB, -10},
        {"not a multiple of 31", 0x789D, -10},
        {"compression method 7", 0x7709, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PngSpec s = grey_picture();
        s.zlib_header = c.header;
        Decoded d = decode(png_Encode(s));
        EXPECT_EQ(d.code, c.code);
        if (!c.code) {
            EXPECT_EQ(d.pixels, png_Expected(s));
        }
    }
}

TEST_F(Png, SmallWindowFromTheHeaderServesAShortStream)
{
    // Five rows of 1 + 5 bytes make a 30-byte stream, well inside the 256-byte window.
    PngSpec s = grey_picture(5, 5);
    s.zlib_header = 0x0807 + 31 - 0x0807 % 31;   // CINFO 0: 256-byte window
    ASSERT_EQ(s.zlib_header >> 12, 0);
    Decoded d = decode(png_Encode(s));
    ASSERT_EQ(d.code, 0);
    EXPECT_EQ(d.pixels, png_Expected(s));
}

TEST_F(Png, HeaderFieldsAndAncillaryValues)
{
    // Palette colour type at depth 16, 2 x 1 pixels, which the reader takes without refusal.
    Bytes f = with_ihdr(16, 3, 2, 1);
    Bytes pal = grey_palette(257);
    pal.insert(pal.end(), {7, 7});   // 773 bytes: 257 entries and 2 spare bytes
    // 770 bytes hold 256 whole entries and 2 leftover bytes; the leftover bytes form no entry, so
    // palette_count is 256.
    add_chunk(f, "PLTE", Bytes(pal.begin(), pal.begin() + 770));
    add_chunk(f, "cHRM", {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0, 8});
    // Big-endian 0x0B13 and 0x0B14 are 2835 and 2836 pixels per unit, followed by unit byte 1.
    add_chunk(f, "pHYs", {0, 0, 0x0B, 0x13, 0, 0, 0x0B, 0x14, 1});
    // The x offset 0xFFFFFFFE is read as signed 32 bits, giving -2.
    add_chunk(f, "oFFs", {0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 5, 1});
    // Unit byte 1, then "1.5", a NUL and "2.25" as decimal text, read as 1.5 and 2.25.
    add_chunk(f, "sCAL", {'\1', '1', '.', '5', 0, '2', '.', '2', '5'});
    // One row: filter byte 0 and 4 bytes, two 16-bit palette pixels whose bytes pass through
    // unchanged.
    add_chunk(f, "IDAT", png_ZlibStream({0, 0, 5, 1, 2}));
    add_chunk(f, "IEND", {});
    Decoded d = decode(f);
    ASSERT_EQ(d.code, 0);   // colour type 3 with depth 16 passes
    EXPECT_EQ(d.info.palette_count, 256);
    EXPECT_EQ(d.info.palette[255][2], 255);
    EXPECT_EQ(d.info.chromaticities[7], 8u);
    EXPECT_EQ(d.info.ppu_x, 2835u);
    EXPECT_EQ(d.info.ppu_y, 2836u);
    EXPECT_EQ(d.info.offset_x, -2);
    EXPECT_EQ(d.info.offset_y, 5);
    EXPECT_EQ(d.info.scale_unit, 1);
    EXPECT_DOUBLE_EQ(d.info.scale_x, 1.5);
    EXPECT_DOUBLE_EQ(d.info.scale_y, 2.25);
    EXPECT_EQ(d.pixels, (Bytes{0, 5, 1, 2}));
}

TEST_F(Png, Transparency)
{
    PngSpec grey = grey_picture();
    grey.before = {{"tRNS", {0x01, 0x02}}};
    Decoded g = decode(png_Encode(grey));
    ASSERT_EQ(g.code, 0);
    EXPECT_TRUE(g.info.transparency_seen);
    // The two grey tRNS bytes form the big-endian value 0x0102 = 258.
    EXPECT_EQ(g.info.transparent_colour[0], 258);

    PngSpec pal = grey_picture();
    pal.colour_type = 3;
    pal.palette = grey_palette(256);
    // 300 alpha bytes of 9 with entry 255 set to 1: entries 0 and 255 are read and the 44 extra
    // bytes are skipped.
    Bytes alpha(300, 9);
    alpha[255] = 1;
    pal.before = {{"tRNS", alpha}};
    Decoded p = decode(png_Encode(pal));
    ASSERT_EQ(p.code, 0);   // a palette tRNS of 300 bytes: 256 values read, the rest skipped
    EXPECT_EQ(p.info.palette_alpha[0], 9);
    EXPECT_EQ(p.info.palette_alpha[255], 1);
}

TEST_F(Png, WarningsDoNotStopTheDecode)
{
    // A wrong Adler-32 checksum adds one warning but keeps the code at 0 and the pixels intact.
    PngSpec bad_adler = grey_picture();
    bad_adler.bad_adler = true;
    Decoded a = decode(png_Encode(bad_adler));
    EXPECT_EQ(a.code, 0);
    EXPECT_EQ(a.pixels, png_Expected(bad_adler));
    EXPECT_EQ(png_Warnings, 1);

    PngSpec filter7 = grey_picture();
    filter7.filter = 7;   // an unknown filter type: the row is taken as unfiltered
    Decoded f = decode(png_Encode(filter7));
    EXPECT_EQ(f.code, 0);
    EXPECT_EQ(f.pixels, png_Expected(filter7));
    // grey_picture is 7 rows high and each row with filter 7 adds one warning: 1 + 7 in all.
    EXPECT_EQ(png_Warnings, 1 + 7);

    PngSpec no_plte = grey_picture();
    // palette_used and colour both read 0, and the pixels match the grey expectation.
    no_plte.colour_type = 3;   // palette declared, never given: decoded as grey
    Decoded n = decode(png_Encode(no_plte));
    EXPECT_EQ(n.code, 0);
    EXPECT_EQ(n.info.palette_used, 0);
    EXPECT_EQ(n.info.colour, 0);
    EXPECT_EQ(n.pixels, png_Expected(no_plte));
}

TEST_F(Png, OddChunkOrder)
{
    PngSpec late_header = grey_picture();
    // An IHDR after the image data refuses the file with -6.
    late_header.after = {{"IHDR", png_Ihdr(1, 1, 8, 0, 0)}};
    EXPECT_EQ(decode(png_Encode(late_header)).code, -6);

    PngSpec second_image = grey_picture();
    // Image data that comes back after another chunk is ignored: the pixels are those of the first
    // run of IDATs.
    second_image.after = {{"tIME", {1}}, {"IDAT", png_ZlibStream(Bytes(200, 0))}};
    Decoded d = decode(png_Encode(second_image));
    ASSERT_EQ(d.code, 0);
    EXPECT_EQ(d.pixels, png_Expected(second_image));
}

// ---- sizes and slots

TEST_F(Png, SlotCapacity)
{
    struct Case {
        const char* name;
        uint32_t w, h;
        int depth, interlace;
        bool fits;
    };
    const Case cases[] = {
        {"640 x 640 palette indices fill one slot", 640, 640, 8, 0, true},
        {"641 x 640 does not fit", 641, 640, 8, 0, false},
        {"1-bit rows unpack to one byte per pixel", 641, 640, 1, 0, false},
        {"interlaced: pass 6 holds half the rows", 1280, 640, 8, 1, true},
        {"interlaced: pass 6 over the limit", 1282, 640, 8, 1, false},
        {"a row wider than a slot", 409601, 1, 8, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PngSpec s = grey_picture(c.w, c.h, c.depth);
        s.interlace = c.interlace;
        Decoded d = decode(png_Encode(s));
        if (c.fits) {
            EXPECT_EQ(d.code, 0);
            EXPECT_EQ(d.pixels, png_Expected(s));
        } else {
            // Only that the code is negative is checked, not which one.
            EXPECT_LT(d.code, 0);
        }
    }
}

TEST_F(Png, HugeDeclaredSizesAreRefusedBeforeDecoding)
{
    // Each size is far beyond a slot, and some products overflow 32 bits (65536 * 65536 = 2^32),
    // so each must give a negative code even though only 64 bytes of data follow.
    const uint32_t sizes[][2] = {{0x7FFFFFFF, 1}, {0xFFFFFFFF, 0xFFFFFFFF}, {65536, 65536}, {1, 0x80000000}};
    for (const auto& wh : sizes) {
        Bytes f = {137, 80, 78, 71, 13, 10, 26, 10};
        add_chunk(f, "IHDR", png_Ihdr(wh[0], wh[1], 16, 6, 1));
        add_chunk(f, "IDAT", png_ZlibStream(Bytes(64, 0)));
        add_chunk(f, "IEND", {});
        EXPECT_LT(decode(f).code, 0);
    }
}

TEST_F(Png, DataBeyondTheSlotRefusesThePicture)
{
    PngSpec s = grey_picture(640, 640);
    // 641 bytes are one filter byte plus 640 samples, one row beyond the full 640 x 640 slot.
    s.extra_rows = Bytes(641, 0);   // one more filtered row than the slot holds
    EXPECT_EQ(decode(png_Encode(s)).code, -6);
    PngSpec small = grey_picture(64, 64);
    // Three rows of 1 + 64 bytes after a 64 x 64 picture fit in the slot and change nothing.
    small.extra_rows = Bytes(65 * 3, 0);   // extra rows that fit are ignored
    Decoded d = decode(png_Encode(small));
    EXPECT_EQ(d.code, 0);
    EXPECT_EQ(d.pixels, png_Expected(small));
}

// The same 1282 x 640 interlaced picture fails with the 409600-byte slot and decodes once the slot
// is 1048576 bytes, since 1282 * 320 = 410240 now fits.
TEST_F(Png, LargerSlotsOfVersion09)
{
    PngSpec s = grey_picture(1282, 640);
    s.interlace = 1;
    Bytes file = png_Encode(s);
    EXPECT_LT(decode(file).code, 0);
    png_Program.slot_size = 1048576;
    Decoded d = decode(file);
    EXPECT_EQ(d.code, 0);
    EXPECT_EQ(d.pixels, png_Expected(s));
}

// ---- damaged input

// The slot operations on their own: slot numbers above 7 are refused, a read
// gives min(n, length - position) bytes, a rewind reads again from the start,
// and each kind of create sets its limit.
TEST_F(Png, SlotOperations)
{
    uint8_t data[10], out[16];
    for (int i = 0; i < 10; i++) data[i] = (uint8_t)(i + 1);
    // 0xFFFFFFFF is included so a slot number that wraps when cast or incremented is still refused
    // by every operation.
    for (TempSlot i : {8u, 9u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(create_tempfile(i), -1);
        EXPECT_EQ(o_tempfile(i, 4096), -1);
        EXPECT_EQ(open_tempfile(i), -1);
        EXPECT_EQ(write_tempfile(i, data, 1), -1);
        EXPECT_EQ(read_tempfile(i, out, 1), 0u);
    }

    // Slot 7 is the highest accepted; after a write, a read gives nothing until open_tempfile
    // rewinds.
    ASSERT_EQ(create_tempfile(7), 0);
    ASSERT_EQ(write_tempfile(7, data, 10), 0);
    EXPECT_EQ(read_tempfile(7, out, 4), 0u) << "the position is at the end after writing";
    ASSERT_EQ(open_tempfile(7), 0);
    EXPECT_EQ(read_tempfile(7, out, 4), 4u);
    EXPECT_EQ(Bytes(out, out + 4), Bytes(data, data + 4));
    EXPECT_EQ(read_tempfile(7, out, 16), 6u) << "min(16, 10 - 4)";
    EXPECT_EQ(Bytes(out, out + 6), Bytes(data + 4, data + 10));
    EXPECT_EQ(read_tempfile(7, out, 16), 0u);

    struct Limit {
        const char* name;
        int (*create)();
        uint32_t room;
    };
    // o_tempfile leaves size - 2048 bytes of room (100 here) and none below 2048, while
    // create_tempfile takes its room from png_Program.slot_size.
    const Limit limits[] = {
        {"o_tempfile: size - 2048", [] { return o_tempfile(3, 2048 + 100); }, 100},
        {"o_tempfile below 2048: no room", [] { return o_tempfile(3, 1000); }, 0},
        {"create_tempfile: version 0.7 slot size", [] { png_Program.slot_size = 409600; return create_tempfile(3); }, 409600},
        {"create_tempfile: version 0.9 slot size", [] { png_Program.slot_size = 1048576; return create_tempfile(3); }, 1048576},
    };
    for (const Limit& l : limits) {
        SCOPED_TRACE(l.name);
        // Each create resets slot 3, so the room filled by the previous case does not carry over.
        ASSERT_EQ(l.create(), 0);
        Bytes fill(l.room, 7);
        EXPECT_EQ(write_tempfile(3, fill.data(), l.room), 0);
        // A write one byte past the room gives -6, and the later read shows it stored nothing.
        EXPECT_EQ(write_tempfile(3, data, 1), -6);
        ASSERT_EQ(open_tempfile(3), 0);
        EXPECT_EQ(read_tempfile(3, out, 16), std::min<uint32_t>(l.room, 16));
    }
    remove_all_tempfiles();
}

// Nothing in the reader calls Assert; it only prints its line.
TEST(PngHooks, AssertPrintsLineAndFile)
{
    // The exact text, the line number and quoted file name with a trailing newline, must match
    // what Assert writes to stdout.
    testing::internal::CaptureStdout();
    Assert("lib_pngz.c", 1234);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ASSERTION FAILURE: Line 1234 of file \"lib_pngz.c\".\n");
}

TEST_F(Png, EveryTruncationGivesACode)
{
    // A 4-bit interlaced picture with IDAT data in 16-byte pieces and zTXt and tEXt chunks ahead
    // of it, so cuts also fall inside text chunks and inside the stream.
    PngSpec s = grey_picture(17, 9, 4);
    s.interlace = 1;
    s.filter = 5;
    s.idat_split = 16;
    s.before = {{"zTXt", ztext_data("Title", "abc")}, {"tEXt", text_data("Author", "me")}};
    Bytes file = png_Encode(s);
    ASSERT_EQ(decode(file).code, 0);
    // Every prefix, from the empty file to one byte short, must give a nonzero code; ASSERT stops
    // at the first cut that decodes as whole.
    for (size_t n = 0; n < file.size(); n++) {
        Bytes cut(file.begin(), file.begin() + n);
        int code = decode(cut).code;
        ASSERT_NE(code, 0) << "cut at " << n;
    }
}

TEST_F(Png, CorruptedBytesNeverCrash)
{
    PngSpec s = grey_picture(23, 19, 8);
    s.colour_type = 6;
    s.interlace = 1;
    s.filter = 5;
    png_FillRandom(s, 5);
    s.idat_split = 100;
    Bytes file = png_Encode(s);
    std::mt19937 rng(1);
    for (int i = 0; i < 400; i++) {
        Bytes bad = file;
        // Flips start at offset 33, past the signature and the IHDR chunk, so the header stays
        // valid; XOR with 1..255 always changes the byte.
        for (int k = 0; k < 3; k++) bad[33 + rng() % (bad.size() - 33)] ^= (uint8_t)(1 + rng() % 255);
        Decoded d = decode(bad);
        // When a damaged file still decodes, its size must stay 23 * 19 * 4 = 1748 bytes of 8-bit
        // RGBA.
        if (d.code == 0) {
            EXPECT_EQ(d.pixels.size(), (size_t)23 * 19 * 4);
        }
    }
}

// Failures inside the inflater give positive codes, unlike the negative chunk-layer codes. A
// stream cut to 8 bytes inside well-formed chunks gives 5, and a block of the reserved type gives
// 3.
TEST_F(Png, InflaterFailuresArePositiveCodes)
{
    struct Case {
        const char* name;
        Bytes zlib;
        int code;
    };
    Bytes whole = png_ZlibStream(Bytes(2000, 1));
    const Case cases[] = {
        {"stream cut short inside well-formed chunks", Bytes(whole.begin(), whole.begin() + 8), 5},
        {"reserved block type", {0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes f = with_ihdr(8, 0, 20, 100);
        add_chunk(f, "IDAT", c.zlib);
        add_chunk(f, "IEND", {});
        EXPECT_EQ(decode(f).code, c.code);
    }
}

// ---- texts and the side file

TEST_F(Png, Texts)
{
    PngSpec s = grey_picture();
    std::string big(20000, 'q');
    s.before = {{"tEXt", text_data("Author", "first")},
                {"tEXt", text_data("Author", "second")},
                {"zTXt", ztext_data("Title", "packed title")},
                {"tEXt", text_data("Copyright", big)},
                {"zTXt", ztext_data("Source", "never", 0x881C)},
                {"tEXt", text_data("Software", "")}};
    Decoded d = decode(png_Encode(s));
    ASSERT_EQ(d.code, 0);
    EXPECT_EQ(d.texts[0], "second");
    EXPECT_EQ(d.texts[1], big);
    EXPECT_TRUE(d.has_text[2]);
    EXPECT_EQ(d.texts[2], "");
    EXPECT_FALSE(d.has_text[3]);   // its zlib header is refused: the text is skipped
    EXPECT_EQ(d.texts[4], "packed title");
    // None of these text chunks is written to the side file.
    EXPECT_FALSE(fs::exists("pngextra.tmp"));
}

TEST_F(Png, SideFileCollectsUnknownSafeChunks)
{
    PngSpec s = grey_picture();
    // 9000 bytes with no NUL, so the tEXt has no keyword separator.
    const Bytes no_nul(9000, 'k');
    s.before = {{"sBIT", {8}},
                {"tEXt", text_data("Comment", "kept aside")},
                {"prIv", Bytes(10000, 3)},
                {"tEXt", no_nul},
                {"XXXX", {1}},
                {"bKGD", {0, 1}}};
    Bytes expect;
    // Only the first four chunks, sBIT, the Comment text, prIv and the text without a NUL, are
    // expected in the side file, each copied whole with length, type, data and CRC. The critical
    // XXXX and the bKGD are left out.
    for (int i : {0, 1, 2, 3}) {
        Bytes c = png_Chunk(s.before[i].type, s.before[i].data);
        expect.insert(expect.end(), c.begin(), c.end());
    }
    Bytes file = png_Encode(s);
    Decoded d = decode(file);
    ASSERT_EQ(d.code, 0);
    EXPECT_EQ(d.side_file, "pngextra.tmp");
    EXPECT_EQ(read_file("pngextra.tmp"), expect);
    // The side file is appended to, not rewritten, so a second decode doubles its contents.
    decode(file);   // each picture appends
    Bytes twice = expect;
    twice.insert(twice.end(), expect.begin(), expect.end());
    EXPECT_EQ(read_file("pngextra.tmp"), twice);
}

TEST_F(Png, SideFileNotWritable)
{
    // A directory in the side file's place makes it unwritable, and the decode then returns -5.
    fs::create_directory("pngextra.tmp");
    PngSpec s = grey_picture();
    s.before = {{"prIv", {1}}};
    EXPECT_EQ(decode(png_Encode(s)).code, -5);
}

TEST_F(Png, ProgramSettings)
{
    PngSpec s = grey_picture();
    s.before = {{"sBIT", {8}}, {"prIv", {1}}, {"tEXt", text_data("Comment", "x")}};
    Bytes file = png_Encode(s);
    struct Case {
        const char* name;
        PngProgram program;
        bool named, written;
    };
    // In these three cases the side file is named only when the second value is 1, and written
    // only when the first value is 1 too.
    const Case cases[] = {
        {"morvek-x11 writes the side file", {1, 1, 409600}, true, true},
        {"morvek-w32 skips these chunks", {0, 0, 409600}, false, false},
        {"morvek09-w32 names the side file but writes none", {0, 1, 1048576}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed before each case because decodes append to the side file, so a leftover file
        // would make the exists check meaningless.
        fs::remove("pngextra.tmp");
        png_Program = c.program;
        Decoded d = decode(file);
        EXPECT_EQ(d.code, 0);
        EXPECT_EQ(d.pixels, png_Expected(s));
        EXPECT_EQ(d.side_file == "pngextra.tmp", c.named);
        EXPECT_EQ(fs::exists("pngextra.tmp"), c.written);
    }
}
