// The show's music as the composer tool makes it: the module must play its
// orders one after the other to the end without looping, last about three
// and a half minutes, sound in every order, and put its accent notes
// exactly on the rows where the show flashes. Broken scores must fail.
#include <gtest/gtest.h>
#include <unistd.h>
#include <xmp.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "subprocess.h"

namespace fs = std::filesystem;

// The score that the fixture composes into a module, and that accent_Channel also reads as text to
// find which channel holds the accents.
static const std::string SCORE = std::string(MORVEK_SOURCE_DIR) + "/shows/ralvento/music.score";

// The show's flash rows: which rows of a 64-row pattern flash at a position.
static bool beat_Row(int pos, int row)
{
    // The candidate rows come in adjacent pairs: 7/8, 19/20, 39/40 and 55/56.
    static const int all[] = {7, 8, 19, 20, 39, 40, 55, 56};
    bool on = false;
    for (int r : all) on |= r == row;
    // Orders before 4 or after 27 never flash, and no row outside the list flashes at any order.
    if (pos < 4 || pos > 27 || !on) return false;
    // No listed row is below 5, so at these orders only the rows above 19 flash. For example, at
    // order 8 row 7 gives false and row 20 gives true, leaving 20, 39, 40, 55 and 56.
    if (pos == 8 || pos == 18 || pos == 21) return row < 5 || row > 19;
    // No listed row is below 5, so orders 9 and 19 have no flashing row at all.
    if (pos == 9 || pos == 19) return row < 5;
    // Orders 13, 23 and 27 keep only 7, 8, 19 and 20. Order 17 below keeps those and 56.
    if (pos == 13 || pos == 23 || pos == 27) return row < 25;
    if (pos == 17) return row < 37 || row > 55;
    return true;
}

// Returns the zero-based position of the word "accent" among the words after "channels" on the
// first such line that has it. For "channels a b accent" that is 2. Returns -1 when the file
// cannot be read, no line starts with "channels", or no channel is named accent.
static int accent_Channel()
{
    std::ifstream in(SCORE);
    std::string line, word;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        // Extraction fails on a blank line, so blank lines are skipped along with every line whose
        // first word is not "channels".
        if (!(words >> word) || word != "channels") continue;
        for (int i = 0; words >> word; i++)
            if (word == "accent") return i;
    }
    return -1;
}

// Each test composes the score afresh into its own temporary directory and loads the result into a
// player context. The context is created with the fixture object, before SetUp runs, and is freed
// in TearDown.
struct ComposedSong : ::testing::Test {
    fs::path dir;
    xmp_context ctx = xmp_create_context();

    void SetUp() override
    {
        // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array and not a
        // string literal.
        char tmpl[] = "/tmp/morvek-compose-XXXXXX";
        dir = mkdtemp(tmpl);
        std::string out = (dir / "ralvento.xm").string();
        RunResult r = run_In_Dir({MORVEK_COMPOSE, SCORE, out}, {});
        // A fatal assertion here stops the test before its body runs. The tool's standard error
        // output is shown as the reason.
        ASSERT_EQ(r.code, 0) << r.err;
        ASSERT_EQ(xmp_load_module(ctx, out.c_str()), 0);
    }
    void TearDown() override
    {
        xmp_free_context(ctx);
        fs::remove_all(dir);
    }
};

TEST_F(ComposedSong, PlaysEveryOrderOnceInSequenceForThreeAndAHalfMinutes)
{
    xmp_module_info mi;
    xmp_get_module_info(ctx, &mi);
    ASSERT_GE(mi.mod->len, 33);
    // The player renders 8000 mono frames per second in 16-bit samples, so each frame's
    // buffer_size / 2 is its sample count.
    ASSERT_EQ(xmp_start_player(ctx, 8000, XMP_FORMAT_MONO), 0);
    std::vector<double> power(mi.mod->len);
    std::vector<long> count(mi.mod->len);
    std::vector<int> seen;
    long frames = 0;
    xmp_frame_info fi;
    while (xmp_play_frame(ctx) == 0) {
        xmp_get_frame_info(ctx, &fi);
        // loop_count goes above zero once the player wraps back to the start, so the measurement
        // covers a single pass through the orders.
        if (fi.loop_count > 0) break;
        // A position is recorded only when it changes. An order that is played again later shows
        // up twice, and then the size check below fails.
        if (seen.empty() || seen.back() != fi.pos) seen.push_back(fi.pos);
        const int16_t* b = (const int16_t*)fi.buffer;
        // Squares are summed per order, so an RMS level can be taken later from power / count.
        for (int i = 0; i < fi.buffer_size / 2; i++) power[fi.pos] += double(b[i]) * b[i];
        count[fi.pos] += fi.buffer_size / 2;
        frames += fi.buffer_size / 2;
    }
    xmp_end_player(ctx);
    ASSERT_EQ(int(seen.size()), mi.mod->len) << "an order was skipped or played twice";
    for (int i = 0; i < int(seen.size()); i++) EXPECT_EQ(seen[i], i);
    // Samples divided by the rate give the length. For example, 1,680,000 samples / 8000 is 210 s,
    // which lies inside the 180..240 window.
    double seconds = frames / 8000.0;
    EXPECT_GE(seconds, 180.0);
    EXPECT_LE(seconds, 240.0);
    for (int p = 0; p < mi.mod->len; p++)
        EXPECT_GT(std::sqrt(power[p] / count[p]), 300.0) << "order " << p << " is nearly silent";
}

TEST_F(ComposedSong, AccentsFallExactlyOnTheFlashRows)
{
    xmp_module_info mi;
    xmp_get_module_info(ctx, &mi);
    const xmp_module* m = mi.mod;
    int accent = accent_Channel();
    ASSERT_GE(accent, 0);
    for (int pos = 0; pos < m->len; pos++) {
        // xxo maps an order position to a pattern number, and xxp holds the patterns themselves.
        const xmp_pattern* pat = m->xxp[m->xxo[pos]];
        ASSERT_EQ(pat->rows, 64) << "order " << pos;
        for (int ch = 0; ch < m->chn; ch++) {
            // A pattern names one track per channel, and the track holds that channel's events row
            // by row.
            const xmp_track* trk = m->xxt[pat->index[ch]];
            for (int row = 0; row < pat->rows; row++) {
                const xmp_event& e = trk->event[row];
                // Effects 0x0B (position jump) and 0x0D (pattern break) would send play out of
                // order. Both effect columns of every cell in every channel are checked.
                EXPECT_TRUE(e.fxt != 0x0B && e.fxt != 0x0D && e.f2t != 0x0B && e.f2t != 0x0D)
                    << "jump or break at order " << pos << " row " << row;
                if (ch == accent) {
                    // Any nonzero note counts as an accent, and it must appear on exactly the rows
                    // beat_Row marks, with silence on all others.
                    EXPECT_EQ(e.note != 0, beat_Row(pos, row)) << "order " << pos << " row " << row;
                }
            }
        }
    }
}

// One invalid score: a label for failure output, the lines appended after the shared head, and a
// substring the tool's error output must contain.
struct BrokenScore {
    const char* fault;
    const char* score;
    const char* message;
};

TEST(Compose, BrokenScoreFailsWithItsLineAndReason)
{
    const std::string head = "channels a\ninstrument kick kick\n";
    const BrokenScore cases[] = {
        {"unknown instrument", "track t snare step 4 : x\n", "score:3: unknown instrument 'snare'"},
        {"bad note text", "track t kick step 4 : H4\n", "score:3: bad note 'H4'"},
        {"note out of range", "track t kick step 4 : C9\n", "score:3: bad note 'C9'"},
        {"unknown track", "pattern p a=nope\n", "score:3: unknown track 'nope'"},
        {"echo of an unknown track", "echo e nope 3 20\n", "score:3: unknown track 'nope'"},
        {"unknown kind", "instrument x organ\n", "score:3: unknown instrument kind 'organ'"},
        {"tempo out of range", "track t kick step 4 : x\npattern p a=t tempo=300\n", "score:4: bad number '300' (32..255)"},
        {"no order list", "track t kick step 4 : x\npattern p a=t\n", "no order list"},
    };
    for (const BrokenScore& c : cases) {
        // The input file is named "score", which is the prefix the expected messages carry.
        RunResult r = run_In_Dir({MORVEK_COMPOSE, "score", "out.xm"}, {{"score", head + c.score}});
        EXPECT_NE(r.code, 0) << c.fault;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.fault << ": " << r.err;
    }
}

// The notes of the first pattern's rows, one channel, as the XM file holds
// them (C-0 is 1, 0 for none): cells packed behind a flag byte with the top
// bit set, or five plain bytes.
static std::vector<int> first_Pattern_Notes(const std::string& xm)
{
    // Each byte is cast to uint8_t before shifting, so a char with its top bit set does not
    // sign-extend into the result. The values are read little-endian.
    auto u16 = [&](size_t at) { return (uint8_t)xm[at] | (uint8_t)xm[at + 1] << 8; };
    auto u32 = [&](size_t at) { return (size_t)u16(at) | (size_t)u16(at + 2) << 16; };
    // The header size stored at offset 60 is counted from offset 60, so the first pattern header
    // starts at 60 plus that size.
    size_t at = 60 + u32(60);
    // In the pattern header, the rows count is at +5 and the packed data size is at +7. The data
    // itself begins after the header's own length, which is the first 4 bytes.
    int rows = u16(at + 5);
    size_t p = at + u32(at), end = p + u16(at + 7);
    std::vector<int> notes;
    // Cells follow row by row across all channels, so this gives one channel's notes only when the
    // module has a single channel, as in the test score.
    while (p < end && (int)notes.size() < rows) {
        uint8_t b = xm[p++];
        // An unpacked cell has the note as its first byte and four more bytes after it.
        if (!(b & 0x80)) {
            notes.push_back(b);
            p += 4;
            continue;
        }
        notes.push_back(b & 1 ? (uint8_t)xm[p] : 0);
        // Each of the flag's low five bits marks one byte that is present, and the loop skips
        // exactly that many.
        for (int bit = 0; bit < 5; bit++) p += (b >> bit) & 1;
    }
    return notes;
}

// Note names become XM notes by octave and semitone, sharps and flats one
// semitone up and down: C4 is 1 + 4 x 12 = 49.
TEST(Compose, NotesAreNumberedFromCZero)
{
    // The shell runs the composer and, only if it succeeds, writes the module to standard output,
    // where it is captured as r.out.
    RunResult r = run_In_Dir({"/bin/sh", "-c", std::string(MORVEK_COMPOSE) + " score out.xm && cat out.xm"},
                             {{"score", "channels a\ninstrument k kick\n"
                                        "track t k step 1 : C4 A4 F#3 Bb2 E4 F4 G7 C0 D1 B5 .\n"
                                        "pattern p a=t\norder p\n"}});
    ASSERT_EQ(r.code, 0) << r.err;
    // Traced as 1 + octave x 12 + semitone: A4 = 1 + 48 + 9 = 58, F#3 = 1 + 36 + 6 = 43, Bb2 = 1 +
    // 24 + 10 = 35, G7 = 1 + 84 + 7 = 92. The final '.' is a rest, stored as 0.
    const int want[] = {49, 58, 43, 35, 53, 54, 92, 1, 15, 72, 0};
    std::vector<int> notes = first_Pattern_Notes(r.out);
    ASSERT_GE(notes.size(), 11u);
    for (int i = 0; i < 11; i++) EXPECT_EQ(notes[i], want[i]) << "row " << i;
}
