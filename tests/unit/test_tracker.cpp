// Tracker player rendered offline (no sound device): the fast test module's
// orders in sequence, sound while it plays, silence and a kept position
// after its end, the same samples again after a restart, and load errors.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "subprocess.h"
#include "tracker.h"

// Reads the module file's bytes unchanged in binary mode into one string, which the tests hand to
// the loader or cut short.
static std::string read_Module()
{
    std::ifstream in(MORVEK_FAST_XM, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// One offline rendering: interleaved stereo samples, plus a status snapshot taken after each
// chunk, so status[i] describes the player once chunk i is written.
struct Rendering {
    std::vector<int16_t> samples;
    std::vector<TrackerStatus> status;   // after each chunk
};

// Renders the given number of 512-frame chunks. Each chunk is 1024 int16 values because the output
// is stereo, and all 1024 are appended.
static Rendering render_Song(Tracker* t, int chunks)
{
    Rendering r;
    int16_t buf[512 * 2];
    for (int i = 0; i < chunks; i++) {
        trk_Render(t, buf, 512);
        r.samples.insert(r.samples.end(), buf, buf + 1024);
        r.status.push_back(trk_Status(t));
    }
    return r;
}

TEST(Tracker, PlaysTheOrdersOnceThenStaysSilentAtTheLastOrder)
{
    std::string m = read_Module();
    int error = -1;
    Tracker* t = trk_Load(m.data(), (long)m.size(), &error);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(error, TRK_OK);
    ASSERT_EQ(trk_Start(t, 44100), TRK_OK);
    TrackerStatus s0 = trk_Status(t);
    EXPECT_EQ(s0.position, 0);
    EXPECT_EQ(s0.row, 0);
    EXPECT_EQ(s0.ended, 0);

    // 44100 * 7 / 512 = 602 chunks, about 6.99 s. That leaves about a second of rendering after
    // the expected end.
    const int chunks = 44100 * 7 / 512;   // the song lasts 5.96 s
    Rendering r = render_Song(t, chunks);
    int end_chunk = -1;
    for (int i = 0; i < chunks; i++) {
        const TrackerStatus& s = r.status[i];
        if (i > 0) {
            EXPECT_GE(s.position, r.status[i - 1].position) << "chunk " << i;
        }
        if (s.ended && end_chunk < 0) end_chunk = i;
    }
    ASSERT_GE(end_chunk, 0) << "the song never ended";
    // Converts the first chunk reporting the end into seconds. For example, chunk 513 gives 513 *
    // 512 / 44100 ≈ 5.956 s.
    double end_seconds = end_chunk * 512.0 / 44100;
    EXPECT_NEAR(end_seconds, 5.96, 0.05);
    const TrackerStatus& last = r.status.back();
    EXPECT_EQ(last.position, 31);
    EXPECT_EQ(last.pattern, 0);
    EXPECT_EQ(last.row, 15);

    long loud_before = 0, loud_after = 0;
    for (size_t i = 0; i < r.samples.size(); i++) {
        // Only chunks after end_chunk count as "after". The chunk where the end is first reported
        // may still hold the song's tail.
        bool after = (long)i >= (end_chunk + 1) * 1024L;
        if (r.samples[i] != 0) (after ? loud_after : loud_before)++;
    }
    // More than 44100 non-zero values, that is, over half a second of stereo frames.
    EXPECT_GT(loud_before, 44100) << "the song is not silent";
    EXPECT_EQ(loud_after, 0) << "silence after the end";

    // Restarting must reproduce the start exactly. The 40 new chunks are compared with the first
    // 40 * 1024 samples of the 602-chunk rendering.
    ASSERT_EQ(trk_Start(t, 44100), TRK_OK);
    EXPECT_EQ(trk_Status(t).position, 0) << "a restart rewinds";
    Rendering again = render_Song(t, 40);
    EXPECT_TRUE(std::equal(again.samples.begin(), again.samples.end(), r.samples.begin())) << "same samples again";
    trk_Free(t);
}

TEST(Tracker, VolumeScalesTheOutput)
{
    std::string m = read_Module();
    int error;
    Tracker* t = trk_Load(m.data(), (long)m.size(), &error);
    ASSERT_NE(t, nullptr);
    trk_Start(t, 44100);
    Rendering full = render_Song(t, 20);
    // Each rendering is preceded by trk_Start, so all three begin at the same point and compare
    // sample for sample.
    trk_Start(t, 44100);
    trk_SetVolume(t, 32);
    Rendering half = render_Song(t, 20);
    trk_Start(t, 44100);
    trk_SetVolume(t, 0);
    Rendering none = render_Song(t, 20);
    for (size_t i = 0; i < full.samples.size(); i++) {
        // Integer division truncates toward zero, so a full sample of -3 must come out as -1 at
        // volume 32.
        ASSERT_EQ(half.samples[i], full.samples[i] * 32 / 64) << "sample " << i;
        ASSERT_EQ(none.samples[i], 0) << "sample " << i;
    }
    trk_Free(t);
}

TEST(Tracker, LoadErrors)
{
    std::string m = read_Module();
    struct {
        const char* name;
        std::string data;
        int error;
    } cases[] = {
        {"empty", "", TRK_DAMAGED},
        {"cut in the header", m.substr(0, 300), TRK_DAMAGED},
        {"cut in the patterns", m.substr(0, 380), TRK_DAMAGED},
        {"not a module", std::string(5000, 'q'), TRK_FORMAT},
    };
    for (auto& c : cases) {
        int error = -1;
        EXPECT_EQ(trk_Load(c.data.data(), (long)c.data.size(), &error), nullptr) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

// The module renderer writes the fast module once through as a 16-bit stereo
// WAV file at 44100 Hz: a header whose sizes and rates agree with its data,
// and as much sound as 30 x 16 + 2 x 64 = 608 rows of one tick each last
// at tempo 255 (2.5 / 255 seconds a tick): one pass, not two, not none.
TEST(XmRender, WritesTheModuleOnceAsAWavFile)
{
    // The shell copies the module, renders it to w.wav and writes the file to standard output, so
    // r.out holds the WAV bytes.
    RunResult r = run_In_Dir(
        {"/bin/sh", "-c", std::string("cp ") + MORVEK_FAST_XM + " m.xm && " + MORVEK_XMRENDER + " m.xm w.wav && cat w.wav"},
        {});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string& w = r.out;
    ASSERT_GE(w.size(), 44u);
    // Both readers assemble little-endian fields byte by byte, as the WAV header stores them.
    auto u32 = [&](size_t at) {
        return (uint32_t)(uint8_t)w[at] | (uint32_t)(uint8_t)w[at + 1] << 8 | (uint32_t)(uint8_t)w[at + 2] << 16 |
               (uint32_t)(uint8_t)w[at + 3] << 24;
    };
    auto u16 = [&](size_t at) { return (uint32_t)(uint8_t)w[at] | (uint32_t)(uint8_t)w[at + 1] << 8; };
    // Everything past the 44-byte header is sample data. The RIFF size therefore must be 36 +
    // data.
    uint32_t data = (uint32_t)w.size() - 44;
    EXPECT_EQ(w.substr(0, 4), "RIFF");
    EXPECT_EQ(u32(4), 36 + data);
    EXPECT_EQ(w.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(u16(20), 1u) << "PCM";
    EXPECT_EQ(u16(22), 2u) << "channels";
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(u32(28), 44100u * 2 * 2) << "bytes a second";
    EXPECT_EQ(u16(32), 4u) << "bytes a frame";
    EXPECT_EQ(u16(34), 16u);
    EXPECT_EQ(w.substr(36, 4), "data");
    EXPECT_EQ(u32(40), data);
    EXPECT_EQ(data % 4, 0u);
    // Each tick lasts 44100 * 2.5 / 255 ≈ 432.35 frames. 608 ticks give about 262871 frames, or
    // about 1051482 bytes at 4 bytes a frame, within 1%.
    double expected = 608 * 44100 * 2.5 / 255 * 4;
    EXPECT_NEAR(data, expected, expected * 0.01);
    bool sound = false;
    // Stops at the first non-zero data byte.
    for (size_t i = 44; i < w.size() && !sound; i++) sound = w[i] != 0;
    EXPECT_TRUE(sound);
}
