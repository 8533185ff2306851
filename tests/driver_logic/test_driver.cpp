// The show driver under a controlled clock and a scripted song position:
// title fades, part switches on equality, flashes, beats, the end fade,
// Escape in each phase and the shut-down order.
#include <gtest/gtest.h>

#include <cmath>

#include "driver.h"
#include "fake_glue.h"
#include "mpeg.h"
#include "script_fixture.h"

static std::string eight_Sections()
{
    static const char* names[] = {"morvek.plg", "intro.plg", "komin3d.plg", "schody.plg",
                                  "valec3d.plg", "hodiny.plg", "zena.plg", "end.plg"};
    std::string s;
    for (int i = 0; i < 8; i++) s += std::string(names[i]) + "\noutput:screen(xres=" + std::to_string(i + 1) + ",yres=1);\n}\n";
    return s;
}

class Driver : public ScriptDir {
protected:
    void SetUp() override
    {
        ScriptDir::SetUp();
        write("ralvento.plg", eight_Sections());
        write("ralvento.dat", std::string(4, '\0'));
        fake_Reset();
    }
    int run()
    {
        testing::internal::CaptureStdout();
        int code = morvek_Main();
        out = testing::internal::GetCapturedStdout();
        return code;
    }
    std::vector<FakeFrame> part_Frames(int part)
    {
        std::vector<FakeFrame> r;
        for (auto& f : fake.frames)
            if (f.part == part + 1) r.push_back(f);
        return r;
    }
    std::string out;
};

// Title time in units: the clock started at 1 s, the speed is 1.3.
static double title_T(const FakeFrame& f)
{
    return (f.t - 1.0) * 1.3;
}

TEST_F(Driver, TitleFadesInHoldsAndFadesOut)
{
    fake.escape_at = 400;   // well into the music
    EXPECT_EQ(run(), 0);
    std::vector<FakeFrame> title = part_Frames(0);
    ASSERT_GT(title.size(), 100u);
    EXPECT_EQ(title.front().shade, -256);
    int last = -1000;
    for (auto& f : title) {
        double t = title_T(f);
        // The driver's clock arithmetic is single precision: allow one step.
        if (t < 4.0) EXPECT_NEAR(f.shade, -(int)((4.0 - t) * 64.0), 1) << t;
        else if (t < 10.0) EXPECT_GE(f.shade, 0) << t;
        else EXPECT_NEAR(f.shade, -(int)((t - 10.0) * 64.0), 1) << t;
        last = f.shade;
    }
    EXPECT_GT(last, -255);                       // the frame that reaches -255 is not shown
    EXPECT_GE(title_T(title.back()), 13.9);      // 10 + 255/64 units
    EXPECT_LT(title_T(title.back()), 14.1);
}

// The first fade-in value of 0 or more ends the fade-in and is the shade of
// every hold frame. With 52 thousandths of a unit a frame the fade-in's last
// computation falls at t = 4.004: (4 - 4.004) x 64 truncates to 0.
TEST_F(Driver, TitleHoldKeepsTheShadeThatEndedTheFadeIn)
{
    fake.clock_step = 40000;
    fake.escape_at = 150;   // in the hold, at t = 7.8
    EXPECT_EQ(run(), 0);
    std::vector<FakeFrame> title = part_Frames(0);
    ASSERT_EQ((int)title.size(), 150);
    int hold = -1;
    for (auto& f : title) {
        double t = title_T(f);
        if (t < 4.0) {
            EXPECT_LT(f.shade, 0) << t;
            continue;
        }
        if (hold < 0) hold = -(int)((4.0 - t) * 64.0);
        EXPECT_EQ(f.shade, hold) << t;
    }
    EXPECT_EQ(hold, 0);
}

TEST_F(Driver, PartsSwitchOnlyOnEqualityWithFlashAndBeats)
{
    // Position = music frame / 20, but 13 jumps straight to 15.
    fake.position = [](int n) { int p = n / 20; return p == 14 ? 15 : p; };
    fake.sync = [](int n) { return n % 3 == 0; };
    fake.max_frames = 1200;
    EXPECT_EQ(run(), 0);
    std::vector<int> order;
    for (auto& f : fake.frames)
        if (order.empty() || order.back() != f.part - 1) order.push_back(f.part - 1);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));   // position 14 never came: part 3 stays
    std::vector<FakeFrame> p2 = part_Frames(2);
    ASSERT_FALSE(p2.empty());
    EXPECT_GE(p2.front().shade, 254);   // the white flash on the switch frame
    bool beat_seen = false;
    for (size_t i = 0; i < p2.size(); i++) {
        double t = 1.3 * 0.05 * i;   // the part's clock starts at its switch frame
        double exact = (1.0 - t) * 255.0;
        int flash = (int)exact;
        // Exact where the clock's single precision cannot tip the truncation.
        if (flash > 1 && exact - flash > 0.01 && exact - flash < 0.99) EXPECT_EQ(p2[i].shade, flash) << i;
        else if (flash > 1) EXPECT_NEAR(p2[i].shade, flash, 1) << i;
        else if (flash < 0) {
            EXPECT_TRUE(p2[i].shade == 0 || p2[i].shade == 64) << i;
            beat_seen |= p2[i].shade == 64;
        }
    }
    EXPECT_TRUE(beat_seen);
}

TEST_F(Driver, EndFadeAfterPosition31AndShutDownOrder)
{
    fake.position = [](int n) { return n / 5; };
    EXPECT_EQ(run(), 0);
    ASSERT_LT(fake.frames.size(), 100000u);   // ended by itself
    std::vector<FakeFrame> end = part_Frames(7);
    ASSERT_FALSE(end.empty());
    EXPECT_GT(end.back().shade, -255);
    EXPECT_LT(end.back().shade, -200);
    // Position 28 came at music frame 140 and 31 at 155: the last part shows
    // 15 frames, then fades from the switch's time t0 by 64 per unit.
    ASSERT_GT(end.size(), 15u);
    std::vector<FakeFrame> fade(end.begin() + 15, end.end());
    size_t shown = 0;
    while (-(int)(shown * 0.05 * 1.3 * 64.0) > -255) shown++;
    EXPECT_EQ(fade.size(), shown);
    for (size_t k = 0; k < fade.size(); k++) {
        double exact = (fade[k].t - fade[0].t) * 1.3 * 64.0;
        int shade = -(int)exact;
        if (exact - (int)exact > 0.01 && exact - (int)exact < 0.99) EXPECT_EQ(fade[k].shade, shade) << k;
        else EXPECT_NEAR(fade[k].shade, shade, 1) << k;
    }
    // The screens' own video_Init calls (each frame) do nothing once open.
    std::vector<std::string> calls = {fake.calls[0]};
    for (size_t i = 1; i < fake.calls.size(); i++)
        if (fake.calls[i].rfind("video_Init", 0) != 0) calls.push_back(fake.calls[i]);
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[0], "video_Init 640x300");
    EXPECT_EQ(calls[1], "MUSIC_init ralvento.xm");
    EXPECT_EQ(calls[2], "MUSIC_play");
    EXPECT_EQ(calls[3], "MUSIC_done");
    EXPECT_EQ(calls[4], "video_Done");   // the first screen deleted closes the display
    EXPECT_NE(out.find(" -> plg_Compile(morvek.plg);\n -> plg_Compile(intro.plg);\n"), std::string::npos);
    EXPECT_EQ(out.rfind("\n=== OOP-Morvek32b (Linux/v0.7", 0), 0u);
}

TEST_F(Driver, VideoDecoderIsClosedAtEveryPartSwitchAndAtTheEnd)
{
    // Each frame the song position is asked first; the test then checks
    // whether the stream it opened one frame earlier is still open and opens
    // a fresh one. A closed stream decodes nothing.
    const std::string video = std::string(MORVEK_SOURCE_DIR) + "/tests/fixtures/mpeg/ipp.m1v";
    std::vector<unsigned char> pixels(40 * 24);
    std::vector<int> closed_after;   // song positions of the frames that closed it
    int last = -1;
    fake.position = [&](int n) {
        if (last >= 0 && MPEG_Run(pixels.data(), 40, 24) == 0) closed_after.push_back(last);
        int w, h;
        EXPECT_EQ(MPEG_Open(video.c_str(), 0, &w, &h), 1);
        last = n / 5;
        return last;
    };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(closed_after, (std::vector<int>{4, 10, 14, 20, 24, 28}));
    EXPECT_EQ(last, 31);
    EXPECT_EQ(MPEG_Run(pixels.data(), 40, 24), 0) << "closed at position 31";
}

TEST_F(Driver, EscapeInEveryPhase)
{
    struct Case {
        const char* phase;
        int escape_at;
        bool music_started;
    } cases[] = {
        {"title fade-in", 3, false},
        {"title hold", 100, false},
        {"title fade-out", 190, false},
        {"music", 260, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        fake_Reset();
        fake.escape_at = c.escape_at;
        EXPECT_EQ(run(), 0);
        EXPECT_EQ((int)fake.frames.size(), c.escape_at);
        bool played = std::find(fake.calls.begin(), fake.calls.end(), "MUSIC_play") != fake.calls.end();
        EXPECT_EQ(played, c.music_started);
        EXPECT_NE(std::find(fake.calls.begin(), fake.calls.end(), "MUSIC_done"), fake.calls.end());
    }
    // During the end fade.
    fake_Reset();
    fake.position = [](int n) { return n / 2; };
    EXPECT_EQ(run(), 0);
    int total = (int)fake.frames.size();
    fake_Reset();
    fake.position = [](int n) { return n / 2; };
    fake.escape_at = total - 5;
    EXPECT_EQ(run(), 0);
    EXPECT_EQ((int)fake.frames.size(), total - 5);
}

// A section that holds no declaration ends the program through the script
// error, not with a crash. Standard output goes to standard error in the
// child so that the message can be matched.
TEST_F(Driver, SectionWithoutDeclarationsIsAScriptError)
{
    std::string s = eight_Sections();
    size_t intro = s.find("intro.plg\n") + 10;
    s.replace(intro, s.find("}\n", intro) - intro, "# nothing here\n");
    write("ralvento.plg", s);
    EXPECT_EXIT(
        {
            dup2(2, 1);
            morvek_Main();
        },
        ::testing::ExitedWithCode(1), "-> Error: section 'intro.plg' holds no declaration !");
}
