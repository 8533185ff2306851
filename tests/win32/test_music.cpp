// The Win32 music glue against a stand-in "BASS.DLL" with scripted results
// (fakebass), run as a subprocess in a folder holding that library: song
// positions and beats, the calls and their arguments, and the error exits
// with their exact messages and exit code 0.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "subprocess.h"

static std::string read_File(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

static RunResult run_Music(const char* library, const std::vector<std::string>& env, const char* play = nullptr)
{
    std::vector<std::string> argv = {MORVEK_W32MUSICRUN, "song.xm"};
    if (play) argv.push_back(play);
    std::map<std::string, std::string> files;
    if (library) files["BASS.DLL"] = read_File(library);
    return run_In_Dir(argv, files, env);
}

TEST(Win32Music, PositionIsTheOrderAndSyncFollowsTheBeatTable)
{
    struct Case {
        const char* position;   // row << 16 | order
        int order, sync;
    } cases[] = {
        {"0x0007000A", 10, 1},   // row 7 of order 10: a base beat row, nothing cleared
        {"0x00140009", 9, 0},    // row 20 of order 9: rows 5 to 63 cleared
        {"0x00070003", 3, 0},    // order 3: before the beats start
        {"0x00140008", 8, 1},    // row 20 of order 8 stays a beat
        {"0x00070008", 8, 0},    // row 7 of order 8 is cleared
        {"0x0040000A", 10, 0},   // row 64: outside the table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        RunResult r = run_Music(MORVEK_FAKEBASS, {std::string("FAKEBASS_POSITION=") + c.position});
        EXPECT_EQ(r.code, 0);
        EXPECT_NE(r.out.find("position " + std::to_string(c.order) + " sync " + std::to_string(c.sync) + "\n"),
                  std::string::npos)
            << r.out;
    }
}

TEST(Win32Music, StartsTheDeviceLoadsThePlaysAndFrees)
{
    RunResult r = run_Music(MORVEK_FAKEBASS, {}, "play");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out,
              "BASS_Init(-1, 44100, 0, null)\n"
              "BASS_Start()\n"
              "BASS_MusicLoad(0, song.xm, 0, 0, 5)\n"
              "BASS_MusicPlay(7)\n"
              "BASS_ChannelGetPosition(7)\n"
              "BASS_ChannelGetPosition(7)\n"
              "position 0 sync 0\n"
              "BASS_Free()\n"
              "done\n");
}

TEST(Win32Music, ErrorsEndWithTheirMessageAndExitCode0)
{
    struct Case {
        const char* name;
        const char* library;
        std::vector<std::string> env;
        const char* out;
    } cases[] = {
        {"no library", nullptr, {}, "Error: Can't load BASS.DLL\n"},
        {"no BASS_MusicPlay", MORVEK_FAKEBASS_NOPLAY, {}, "Error: Can't load BASS.DLL\n"},
        {"device fails", MORVEK_FAKEBASS, {"FAKEBASS_INIT=0", "FAKEBASS_ERROR=23"},
         "BASS_Init(-1, 44100, 0, null)\nError(23): Can't initialize device\nBASS_Free()\n"},
        {"module fails", MORVEK_FAKEBASS, {"FAKEBASS_LOAD=0", "FAKEBASS_ERROR=41"},
         "BASS_Init(-1, 44100, 0, null)\nBASS_Start()\nBASS_MusicLoad(0, song.xm, 0, 0, 5)\n"
         "Error(41): Can't play the file\nBASS_Free()\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = run_Music(c.library, c.env);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, c.out);
    }
}
