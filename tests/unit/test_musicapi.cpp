// Music glue: the beat table, the fast test module played in real time on
// the silent output (positions, beats, the end without looping), the sound
// kit's error exits and MUSIC_done's "only what was started".
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "midas.h"
#include "musicapi.h"
#include "subprocess.h"

struct BeatCase {
    const char* name;
    int position, row, beat;
};

TEST(MusicBeat, FollowsTheBeatTable)
{
    const BeatCase cases[] = {
        {"no beats before position 4", 0, 7, 0},
        {"no beats before position 4", 3, 8, 0},
        {"no beats after position 27", 28, 7, 0},
        {"no beats after position 27", 31, 56, 0},
        {"no beats far past the end", 200, 8, 0},
        {"base rows at 4", 4, 7, 1},
        {"base rows at 4", 4, 8, 1},
        {"base rows at 4", 4, 19, 1},
        {"base rows at 4", 4, 20, 1},
        {"base rows at 4", 4, 39, 1},
        {"base rows at 4", 4, 40, 1},
        {"base rows at 4", 4, 55, 1},
        {"base rows at 4", 4, 56, 1},
        {"rows between beats", 4, 0, 0},
        {"rows between beats", 4, 6, 0},
        {"rows between beats", 4, 9, 0},
        {"rows between beats", 4, 21, 0},
        {"rows between beats", 4, 54, 0},
        {"rows between beats", 4, 57, 0},
        {"rows between beats", 4, 63, 0},
        {"clears nothing at 7", 7, 39, 1},
        {"clears nothing at 12", 12, 56, 1},
        {"clears nothing at 20", 20, 19, 1},
        {"clears nothing at 26", 26, 55, 1},
        {"8 clears 5..19", 8, 7, 0},
        {"8 clears 5..19", 8, 19, 0},
        {"8 keeps 20", 8, 20, 1},
        {"18 keeps 40", 18, 40, 1},
        {"21 keeps 56", 21, 56, 1},
        {"9 clears everything", 9, 7, 0},
        {"9 clears everything", 9, 56, 0},
        {"19 clears everything", 19, 20, 0},
        {"13 keeps 19", 13, 19, 1},
        {"13 clears 39", 13, 39, 0},
        {"23 clears 55", 23, 55, 0},
        {"27 is the last with beats", 27, 7, 1},
        {"27 clears 40", 27, 40, 0},
        {"17 keeps 20", 17, 20, 1},
        {"17 clears 39", 17, 39, 0},
        {"17 clears 55", 17, 55, 0},
        {"17 keeps 56", 17, 56, 1},
        {"row 64 is no beat", 4, 64, 0},
        {"row 71 (7 past 64) is no beat", 4, 71, 0},
        {"row 255 is no beat", 10, 255, 0},
        {"a negative row is no beat", 4, -1, 0},
    };
    for (const BeatCase& c : cases)
        EXPECT_EQ(MUSIC_beat(c.position, c.row), c.beat) << c.name << ": position " << c.position << " row " << c.row;
}

// Every song position and row against the table of beat rows each position
// leaves: the positions the table above samples and the ones it does not.
TEST(MusicBeat, EveryPositionLeavesItsOwnBeatRows)
{
    const std::vector<int> all = {7, 8, 19, 20, 39, 40, 55, 56};
    std::map<int, std::vector<int>> left;
    for (int p = 4; p <= 27; p++) left[p] = all;
    for (int p : {8, 18, 21}) left[p] = {20, 39, 40, 55, 56};
    for (int p : {9, 19}) left[p] = {};
    for (int p : {13, 23, 27}) left[p] = {7, 8, 19, 20};
    left[17] = {7, 8, 19, 20, 56};
    for (int p = 0; p < 40; p++)
        for (int r = 0; r < 64; r++) {
            const std::vector<int>& rows = left.count(p) ? left[p] : std::vector<int>{};
            int beat = std::find(rows.begin(), rows.end(), r) != rows.end();
            ASSERT_EQ(MUSIC_beat(p, r), beat) << "position " << p << " row " << r;
        }
}

TEST(MusicDone, BeforeInitAsksTheKitNothing)
{
    // Any kit call before the output is open fails and records why; a
    // MUSIC_done that stopped or closed anything would leave that error.
    EXPECT_EQ(MUSIC_done(), 1);
    EXPECT_EQ(MIDASgetLastError(), 0);
    EXPECT_EQ(MIDASclose(), 0) << "the kit is indeed not open";
    EXPECT_NE(MIDASgetLastError(), 0);
}

struct Sample {
    int position, row, sync;
};

// The trace musicrun prints: "P R S" lines, then "end P R", "seconds T", "done".
struct Trace {
    std::vector<Sample> samples;
    int end_position = -1, end_row = -1;
    double seconds = 0;
    bool done = false;
};

static Trace parse_Trace(const std::string& out)
{
    Trace t;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        Sample s;
        if (sscanf(line.c_str(), "end %d %d", &t.end_position, &t.end_row) == 2) continue;
        if (sscanf(line.c_str(), "seconds %lf", &t.seconds) == 1) continue;
        if (line == "done") t.done = true;
        else if (sscanf(line.c_str(), "%d %d %d", &s.position, &s.row, &s.sync) == 3) t.samples.push_back(s);
    }
    return t;
}

static bool beat_Seen(const Trace& t, int position, int row_a, int row_b)
{
    for (const Sample& s : t.samples)
        if (s.position == position && (s.row == row_a || s.row == row_b) && s.sync) return true;
    return false;
}

// Without a sound card and without a driver asked for, standard error holds
// our one line and nothing from the ALSA library.
TEST(MusicPlay, NoSoundCardSaysSoInOneLine)
{
    if (access("/dev/snd", F_OK) == 0) GTEST_SKIP() << "this machine has a sound card";
    RunResult r = run_In_Dir({MORVEK_MUSICRUN, "missing.xm"}, {}, {"SDL_AUDIODRIVER="});
    EXPECT_EQ(r.err, "audio: no sound device (no sound card); playing into a silent output\n");
    EXPECT_NE(r.out.find("MIDAS error"), std::string::npos) << r.out;
}

// SDL is told to use a driver that does not exist, so the kit falls back to
// its silent output on any machine, sound card or not.
TEST(MusicPlay, SilentOutputPlaysThroughTheOrdersInRealTimeWithoutLooping)
{
    RunResult r = run_In_Dir({MORVEK_MUSICRUN, MORVEK_FAST_XM}, {}, {"SDL_AUDIODRIVER=nosuchdriver"});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    size_t first = r.err.find("playing into a silent output");
    EXPECT_NE(first, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("playing into a silent output", first + 1), std::string::npos) << "said more than once";
    EXPECT_EQ(r.out.find("MIDAS error"), std::string::npos);

    Trace t = parse_Trace(r.out);
    ASSERT_FALSE(t.samples.empty());
    EXPECT_EQ(t.samples.front().position, 0);
    std::vector<int> seen(32, 0);
    for (size_t i = 0; i < t.samples.size(); i++) {
        const Sample& s = t.samples[i];
        ASSERT_TRUE(s.position >= 0 && s.position < 32) << "position " << s.position;
        seen[s.position] = 1;
        EXPECT_EQ(s.sync, MUSIC_beat(s.position, s.row)) << "position " << s.position << " row " << s.row;
        if (i == 0) continue;
        const Sample& p = t.samples[i - 1];
        EXPECT_TRUE(s.position == p.position || s.position == p.position + 1)
            << "jump from " << p.position << " to " << s.position;
        if (s.position == p.position) {
            EXPECT_GT(s.row, p.row) << "row went back at position " << s.position;
        }
    }
    for (int p = 0; p < 32; p++) EXPECT_TRUE(seen[p]) << "position " << p << " never seen";

    // A beat pair lasts 19.6 ms; a loaded machine may keep the driver from
    // looking during some of them, so only a share of them must be seen.
    int beats = 0;
    for (const Sample& s : t.samples) beats += s.sync;
    EXPECT_GE(beats, 12) << "beat rows seen with MUSIC_sync 1 (the song has 47)";
    EXPECT_TRUE(beat_Seen(t, 4, 7, 8) || beat_Seen(t, 4, 19, 20) || beat_Seen(t, 4, 39, 40) || beat_Seen(t, 4, 55, 56));

    EXPECT_EQ(t.end_position, 31) << "the position stays at the last order after the end";
    EXPECT_EQ(t.end_row, 15);
    EXPECT_GT(t.seconds, 5.0) << "the module lasts 5.96 s";
    EXPECT_LT(t.seconds, 12.0);
    EXPECT_TRUE(t.done) << "MUSIC_done twice";
}

static std::string fast_Module()
{
    std::ifstream in(MORVEK_FAST_XM, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(MusicPlay, KitErrorsEndTheProgram)
{
    std::string module = fast_Module();
    ASSERT_GT(module.size(), 1000u);
    struct {
        const char* name;
        std::map<std::string, std::string> files;
        const char* line;
    } cases[] = {
        {"missing module", {}, " MIDAS error: Unable to open the module file\n"},
        {"module is a directory", {{"m.xm/x", ""}}, " MIDAS error: Unable to open the module file\n"},
        {"empty module", {{"m.xm", ""}}, " MIDAS error: Module file truncated or damaged\n"},
        {"truncated module", {{"m.xm", module.substr(0, 300)}}, " MIDAS error: Module file truncated or damaged\n"},
        {"not a module", {{"m.xm", std::string(4000, 'x')}}, " MIDAS error: Unknown module format\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = run_In_Dir({MORVEK_MUSICRUN, "m.xm"}, c.files, {"SDL_AUDIODRIVER=dummy"});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, c.line);
    }
}

TEST(MusicPlay, ScriptErrorBeforePlayClosesQuietly)
{
    RunResult r = run_In_Dir({MORVEK_MUSICRUN, MORVEK_FAST_XM, "intro.plg"}, {}, {"SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("-> Error: Load_Script(): can't open 'ralvento.plg' !\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("MIDAS error"), std::string::npos) << r.out;
}
