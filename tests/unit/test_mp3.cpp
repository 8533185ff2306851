// MP3 stream: two-second tones made by lame, decoded offline (exact length
// in bytes at the stream's rate, the tone itself, silence and a kept
// position after the end), played in real time through the mixer's silent
// output (position at 176400 bytes a second, never backwards, held at the
// end), and the load errors of what is not an MP3.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "audio/mixer.h"  // the sound output (plugins/ has a mixer.h of its own)
#include "mp3.h"

static std::string read_File(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

static Mp3Stream* load(const std::string& m)
{
    int error = -1;
    Mp3Stream* s = mp3_Load(m.data(), (long)m.size(), &error);
    EXPECT_EQ(error, s ? MP3_OK : MP3_FORMAT);
    return s;
}

struct RateCase {
    const char* file;
    uint32_t bytes_per_second;   // 16-bit stereo at the stream's rate
};

TEST(Mp3, DecodesTheWholeToneThenStaysAtTheEnd)
{
    const RateCase cases[] = {{MORVEK_TONE_MP3, 176400}, {MORVEK_TONE22_MP3, 88200}};
    for (const RateCase& c : cases) {
        Mp3Stream* s = load(read_File(c.file));
        ASSERT_NE(s, nullptr) << c.file;
        EXPECT_EQ(mp3_Position(s), 0u);
        int16_t buf[441 * 2];
        int peak = 0;
        for (int i = 0; i < 100; i++) {   // one second at the mixer's rate
            mp3_Render(s, buf, 441);
            for (int16_t v : buf) peak = std::max(peak, abs(v));
        }
        EXPECT_EQ(mp3_Position(s), c.bytes_per_second) << c.file << ": one second played";
        EXPECT_GT(peak, 20000) << c.file << ": the tone is three quarters of full scale";
        EXPECT_LT(peak, 26000) << c.file;
        for (int i = 0; i < 150; i++) mp3_Render(s, buf, 441);
        EXPECT_EQ(mp3_Position(s), 2 * c.bytes_per_second) << c.file << ": the whole two seconds";
        mp3_Render(s, buf, 441);
        EXPECT_EQ(std::vector<int16_t>(buf, buf + 882), std::vector<int16_t>(882, 0)) << c.file << ": silence";
        EXPECT_EQ(mp3_Position(s), 2 * c.bytes_per_second) << c.file << ": stays at the end";
        mp3_Free(s);
    }
}

TEST(Mp3, WhatIsNoMp3IsRefusedAndACutStreamEndsEarly)
{
    const std::string m = read_File(MORVEK_TONE_MP3);
    ASSERT_GT(m.size(), 20000u);
    const struct {
        const char* name;
        std::string data;
    } refused[] = {
        {"empty", ""},
        {"cut inside the first frame", m.substr(0, 200)},
        {"text", std::string(5000, 'q')},
        {"zeros", std::string(5000, '\0')},
    };
    for (auto& c : refused) EXPECT_EQ(load(c.data), nullptr) << c.name;

    Mp3Stream* s = load(m.substr(0, m.size() / 2));
    ASSERT_NE(s, nullptr);
    int16_t buf[512 * 2];
    for (int i = 0; i < 200; i++) mp3_Render(s, buf, 512);   // 2.3 s
    uint32_t end = mp3_Position(s);
    EXPECT_GT(end, 176400u * 8 / 10);
    EXPECT_LT(end, 176400u * 12 / 10);
    EXPECT_EQ(end % 4, 0u);
    mp3_Free(s);
}

// Played through the mixer in real time: SDL's dummy driver (the tests'
// environment) stands for a machine without a sound card.
TEST(Mp3, PlaysAtRealTimePaceOnTheSilentOutput)
{
    Mp3Stream* s = load(read_File(MORVEK_TONE_MP3));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(mix_Open(), 1);
    ASSERT_EQ(mix_Add(mp3_Render, s), 1);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    mix_Run(1);
    const uint32_t total = 2 * 176400;
    uint32_t last = 0;
    double end_time = 0;
    int checked = 0;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        const uint32_t p = mp3_Position(s);
        ASSERT_GE(p, last) << "backwards at " << t << " s";
        last = p;
        if (p == total && end_time == 0) end_time = t;
        if (t > 0.3 && t < 1.8) {
            // Five percent, and a tenth of a second for the device buffers
            // and for a busy machine that lets the output thread wait.
            EXPECT_NEAR(p, t * 176400, 0.05 * t * 176400 + 17640) << "at " << t << " s";
            checked++;
        }
        if (t > 2.6) break;
    }
    EXPECT_GT(checked, 20);
    EXPECT_EQ(last, total) << "the end of the stream";
    // The same allowance: SDL's silent output sleeps between buffers and
    // does not make up for a thread that woke late on a busy machine.
    EXPECT_GT(end_time, 2.0 * 0.95) << "the two seconds took as long as they last";
    EXPECT_LT(end_time, 2.0 * 1.05 + 0.1) << "the two seconds took as long as they last";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(mp3_Position(s), total) << "stays at the end";
    mix_Remove(s);
    mix_Close();
    mp3_Free(s);
}
