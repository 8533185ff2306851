// Music glue of version 0.9, run as a subprocess in a folder with or
// without a "BASS.DLL": the error exits with their messages and exit code
// 0, a library without the stream entry points taken for a missing one,
// and the test tone played through our "BASS.DLL" to its end.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "subprocess.h"

// Reads the whole file as raw bytes, so a library or an MP3 can be copied byte for byte into the
// run's directory.
static std::string read_File(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Each run gets its own directory with the extra files. The given library is added as "BASS.DLL"
// only when library is non-null, so a null library means the run has no BASS.DLL at all. The dummy
// SDL audio driver lets the run play without a sound device.
static RunResult run_Music(const char* library, const std::map<std::string, std::string>& more, bool play = false)
{
    std::map<std::string, std::string> files = more;
    if (library) files["BASS.DLL"] = read_File(library);
    std::vector<std::string> argv = {MORVEK_MUSICRUN09, "vendril.mp3"};
    if (play) argv.push_back("play");
    return run_In_Dir(argv, files, {"SDL_AUDIODRIVER=dummy"});
}

TEST(Music09, FailuresEndTheProgramWithCode0)
{
    const std::string tone = read_File(MORVEK_TONE_MP3);
    const struct {
        const char* what;
        const char* library;
        std::map<std::string, std::string> files;
        const char* out;
    } cases[] = {
        {"no library", nullptr, {{"vendril.mp3", tone}}, "Error: Can't load BASS.DLL\n"},
        {"a library without the stream entry points", MORVEK_FAKEBASS, {{"vendril.mp3", tone}},
         "Error: Can't load BASS.DLL\n"},
        {"no music file", MORVEK_BASS, {}, "Error(5): Can't play the file\n"},
        {"a music file that is no MP3", MORVEK_BASS, {{"vendril.mp3", std::string(3000, 'x')}},
         "Error(8): Can't play the file\n"},
        {"a music file cut inside its first frame", MORVEK_BASS, {{"vendril.mp3", tone.substr(0, 300)}},
         "Error(8): Can't play the file\n"},
    };
    for (auto& c : cases) {
        RunResult r = run_Music(c.library, c.files);
        // Every failing case must still end with code 0, and its output must be exactly the one
        // message.
        EXPECT_EQ(r.code, 0) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
    }
}

TEST(Music09, PlaysTheStreamToItsEnd)
{
    RunResult r = run_Music(MORVEK_BASS, {{"vendril.mp3", read_File(MORVEK_TONE_MP3)}}, true);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "ready");
    long last = 0, count = 0;
    // After "ready" come the "position N" reports; the loop stops at the first line of another
    // kind, which must be the end line.
    while (std::getline(lines, line) && line.rfind("position ", 0) == 0) {
        long p = std::stol(line.substr(9));
        EXPECT_GE(p, last) << "never backwards";
        last = p;
        count++;
    }
    // 2 s × 44100 frames × 2 channels × 2 bytes = 352800 bytes: the position reached at the end,
    // which it keeps.
    EXPECT_EQ(line, "end 352800") << "two seconds of 16-bit stereo at 44100 Hz, held at the end";
    EXPECT_GE(count, 10) << "about two seconds of reports, then half a second at the end";
    EXPECT_LE(count, 35);
}
