// The show's timeline under a fake clock (20 ms a presented frame), scripted
// keys and a scripted music position, with every scene bound from the
// driver's own scene table: the fades, key pulses, music changes, the keys
// and speeds of the scenes, every row of the music table, what a fade-out
// answers, the end picture, Escape, the title wipe and fade, and the
// intro's frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "morvek.h"
#include "timeline.h"

namespace {

struct Shown {
    int scene;    // key of the scene presented; 0 for a frame of the glue itself
    int shade;
    int setpal;
    long ms;      // fake clock when it was presented
    std::string pulses;   // keys whose plg_KeyMap entry was set meanwhile
    std::string file;     // the scene file of the scene presented
    double freq;          // plg_Freq and the scene time as the scene sees them
    double t;
};

long now_ms;
std::vector<Shown> shown;
std::vector<float> intro_frames;
int scene_frames;                         // frames the scenes presented so far
std::map<int, int> keys;                  // scene frame -> key read after it
std::function<int(int)> position;         // scene frame -> music position

std::string pulses()
{
    std::string s;
    for (int k = 0; k < 256; k++)
        if (plg_KeyMap[k]) s += (char)k;
    return s;
}

// The output of a compiled scene, bound to the key and file of its row of
// the driver's scene table.
struct FakeOut : Stream {
    int key;
    const char* file;
    FakeOut(int key, const char* file) : Stream((PlugIn*)nullptr), key(key), file(file) {}
    Gfx* Plug(int, int) override
    {
        shown.push_back({key, plg_Shade, 0, now_ms, pulses(), file, plg_Freq, plg_ShowTime()});
        scene_frames++;
        now_ms += 20;
        return nullptr;
    }
};

clock_t fake_Clock() { return (clock_t)now_ms; }
int fake_Blit(Gfx*, GfxPal*, int setpal, int shade)
{
    shown.push_back({0, shade, setpal, now_ms, "", "", 0, 0});
    now_ms += 20;
    return 1;
}
int fake_Kbhit()
{
    auto k = keys.find(scene_frames);
    return k == keys.end() ? 0 : k->second;
}
int fake_Position() { return position(scene_frames); }
void fake_Render(float frame) { intro_frames.push_back(frame); }
void fake_Sleep(unsigned long ms) { now_ms += (long)ms; }

class Timeline : public ::testing::Test {
protected:
    std::vector<unsigned char> pixels = std::vector<unsigned char>(640 * 480), picture_pixels;
    Gfx frame{}, picture{};
    std::vector<FakeOut*> outs;

    void SetUp() override
    {
        now_ms = 1000;
        shown.clear();
        intro_frames.clear();
        scene_frames = 0;
        keys.clear();
        position = [](int) { return 0; };
        plg_Clock = fake_Clock;
        show_Glue = {fake_Blit, fake_Kbhit, fake_Position, fake_Render, fake_Sleep};
        // Every scene bound as the driver binds it after compiling it.
        for (const ShowScene& scene : show_Scenes) {
            outs.push_back(new FakeOut(scene.key, scene.file));
            plg_Outputs[scene.key] = outs.back();
            plg_Freqs[scene.key] = scene.speed;
        }
        frame.w = 640, frame.h = 480, frame.pixels = pixels.data();
        picture_pixels.assign(640 * 480, 200);
        picture.w = 640, picture.h = 480, picture.pixels = picture_pixels.data();
    }
    void TearDown() override
    {
        for (FakeOut* o : outs) delete o;
        outs.clear();
        for (int k = 0; k < 256; k++) plg_Outputs[k] = nullptr, plg_KeyMap[k] = 0;
        plg_Clock = clock;
        show_Glue = {};
    }
    // A fresh run within one test.
    void restart()
    {
        TearDown();
        SetUp();
    }
    // Runs the frame loop until Escape after scene frame `frames`.
    ShowReport run(int frames)
    {
        keys[frames] = 27;
        return show_Run(&frame, &picture, nullptr);
    }
    // The scene and shade of each scene frame from `from` on, as "1:0 1:-10 ...".
    static std::string scenes(size_t from, size_t n)
    {
        std::string s;
        for (size_t i = from; i < from + n && i < shown.size(); i++)
            s += std::string(1, (char)shown[i].scene) + ":" + std::to_string(shown[i].shade) + " ";
        return s;
    }
};

TEST_F(Timeline, AChangeFadesOutSevenFramesAndInSeven)
{
    keys[3] = '5';   // read after frame 2 (the first scene's opening frame is frame 0)
    ShowReport r = run(25);
    EXPECT_EQ(scenes(2, 18), "1:0 1:-10 1:-20 1:-30 1:-40 1:-50 1:-60 1:-70 5:-54 5:-44 5:-34 5:-24 5:-14 5:-4 "
                             "5:0 5:0 5:0 5:0 ");
    EXPECT_EQ(r.frames, 24);   // the first scene's opening frame is not counted
    EXPECT_DOUBLE_EQ(r.seconds, 25 * 0.020);
}

TEST_F(Timeline, ChangesDuringFadesRetargetOrJumpToFullBrightness)
{
    keys[3] = '5';
    keys[6] = '6';    // during the fade-out: starts again from 0 towards '6'
    keys[17] = '2';   // during the fade-in of '6', at -24: jumps to 0 first
    run(30);
    EXPECT_EQ(scenes(3, 10), "1:-10 1:-20 1:-30 1:-10 1:-20 1:-30 1:-40 1:-50 1:-60 1:-70 ");
    EXPECT_EQ(scenes(13, 6), "6:-54 6:-44 6:-34 6:-24 6:-10 6:-20 ");
}

TEST_F(Timeline, KeysPulseForOneFrame)
{
    keys[2] = '1';         // the scene on screen: a pulse only
    keys[4] = 'A';         // no scene: a pulse only
    keys[6] = 256 + '3';   // taken modulo 256
    keys[8] = 256 + 200;   // all eight low bits kept
    run(20);
    EXPECT_EQ(scenes(2, 4), "1:0 1:0 1:0 1:0 ");
    EXPECT_EQ(shown[2].pulses, "1");
    EXPECT_EQ(shown[3].pulses, "");
    EXPECT_EQ(shown[4].pulses, "A");
    EXPECT_EQ(shown[5].pulses, "");
    EXPECT_EQ(shown[6].pulses, "3");
    EXPECT_EQ(shown[6].shade, -10);
    EXPECT_EQ(shown[8].pulses, std::string(1, (char)200));
    EXPECT_EQ(shown[12].scene, '1');
    EXPECT_EQ(shown[13].scene, '3');
}

TEST_F(Timeline, TheMusicMovesOnAndOverridesKeys)
{
    // '5' before 2982544 changes to '5'; after it, a key is overridden by
    // the change to '2' in the same frame.
    keys[2] = '5';
    position = [](int) { return 2982544; };
    run(20);
    EXPECT_EQ(shown[8].scene, '1');
    EXPECT_EQ(shown[9].scene, '5');
    restart();
    keys[2] = '5';
    position = [](int) { return 2982545; };
    run(20);
    EXPECT_EQ(shown[2].shade, -10);   // the change from the first position read on
    EXPECT_EQ(shown[9].scene, '2');
    EXPECT_EQ(shown[19].scene, '2');  // '5' never comes
}

TEST_F(Timeline, MusicEndingEarlyRunsOnAndPastTheEndShowsTheEndPicture)
{
    position = [](int) { return 16000000; };   // the music has stopped short of the end
    ShowReport r = run(300);
    EXPECT_EQ(r.frames, 299);
    // The report's period: from the first scene's start, 300 presents of 20 ms.
    EXPECT_NEAR(r.seconds, 300 * 0.020, 1e-9);
    restart();
    position = [](int n) { return n < 40 ? 0 : 17000001; };
    keys[100] = 27;
    r = show_Run(&frame, &picture, nullptr);
    EXPECT_EQ(r.frames, 39);
    // the same period, ending where the end picture begins: 40 presents of 20 ms
    EXPECT_NEAR(r.seconds, 40 * 0.020, 1e-9);
    // the end picture: closing wipe at 50 rows a second from 460, no palette
    size_t end = 40;
    ASSERT_GT(shown.size(), end);
    for (size_t i = end; i < shown.size(); i++) EXPECT_EQ(shown[i].setpal, 0);
    EXPECT_EQ(shown[end].scene, 0);
    EXPECT_NEAR((shown.back().ms - shown[end].ms) * 0.001, 9.2, 0.03);
    // closed: every row darkened past the picture's 200
    for (int row : {0, 229, 230, 479}) EXPECT_EQ(pixels[row * 640], 0) << "row " << row;
}

TEST_F(Timeline, TitleOpensFromTheMiddleHoldsAndFadesToBlack)
{
    title_Show(1, &picture, &frame, nullptr);
    ASSERT_GT(shown.size(), 2u);
    EXPECT_EQ(shown[0].setpal, 1);
    EXPECT_EQ(shown[1].setpal, 0);
    // wipe frames then fade frames (palette reloaded, shade falling)
    size_t fade = 1;
    while (fade < shown.size() && shown[fade].setpal == 0) fade++;
    EXPECT_NEAR((shown[fade - 1].ms - shown[0].ms) * 0.001, 9.2, 0.03);
    EXPECT_NEAR((shown[fade].ms - shown[fade - 1].ms) * 0.001, 4.0, 0.03);
    for (size_t i = fade; i < shown.size(); i++) {
        double t = (shown[i].ms - shown[fade].ms) * 0.001;
        EXPECT_EQ(shown[i].shade, -(int)(shown[i].ms - shown[fade].ms) / 50) << "t " << t;
    }
    EXPECT_LE(shown.back().shade, -64);
    EXPECT_GT(shown[shown.size() - 2].shade, -64);
    EXPECT_NEAR((shown.back().ms - shown[fade].ms) * 0.001, 3.2, 0.03);
}

TEST_F(Timeline, FirstWipeFrameDarkensByDistanceFromTheLimits)
{
    picture_pixels.assign(640 * 480, 255);
    // the first frame: limits 460 and 0, so row r above the middle is
    // darkened by 460 - r and row r below it by r, at most by 255
    show_Glue.blit = [](Gfx* g, GfxPal*, int, int) {
        static const int rows[][2] = {{0, 0}, {205, 0}, {229, 24}, {230, 25}, {300, 0}, {479, 0}};
        if (shown.empty()) {
            for (auto& r : rows) EXPECT_EQ(g->pixels[r[0] * 640 + 5], r[1]) << "row " << r[0];
        }
        return fake_Blit(g, nullptr, 0, 0);
    };
    title_Show(1, &picture, &frame, nullptr);
}

// Every row of the wipe, worked from its rules: frame 0 is copied with the
// starting limits (A 460 and B 0 in mode 1, the reverse in mode 0), every
// later frame with the limits set after the frame before from m =
// trunc(50 t): mode 1 B = m, A = 460 - m; mode 0 A = m, B = 460 - m. Rows
// 0 to 229 with r < A lose min(A - r, 255), rows from 230 on with r > B
// lose min(r - B, 255), down to 0. The fake clock runs 10 ms off the 20 ms
// in which m steps, so that no time falls on a step: m is 0 at frame 0
// and k at frame k. Whole frames are compared: the first few, every tenth
// and the last few.
int wipe_Mode;
const unsigned char* wipe_Picture;
int wipe_Checked, wipe_Wrong;   // frames compared; rows that broke the rules

int wipe_Moved(long ms) { return (int)std::trunc(50 * ((ms - shown[0].ms) * 0.001)); }

int wipe_Blit(Gfx* g, GfxPal* palette, int setpal, int shade)
{
    const size_t k = shown.size();
    const bool wiping = k == 0 || (wipe_Mode == 0 || setpal == 0);
    const int m = k == 0 ? 0 : wipe_Moved(shown.back().ms);
    const int next = k == 0 ? 0 : wipe_Moved(now_ms);   // what this frame sets
    if (wiping && (k < 4 || k % 10 == 0 || next >= 455)) {
        const int a = wipe_Mode ? 460 - m : m, b = wipe_Mode ? m : 460 - m;
        wipe_Checked++;
        for (int r = 0; r < 480; r++) {
            int dark = 0;
            if (r < 230 && r < a) dark = std::min(a - r, 255);
            if (r >= 230 && r > b) dark = std::min(r - b, 255);
            for (int x = 0; x < 640; x++) {
                int p = wipe_Picture[r * 640 + x];
                if (g->pixels[r * 640 + x] != std::max(p - dark, 0)) {
                    ADD_FAILURE() << "mode " << wipe_Mode << " frame " << k << " row " << r << " x " << x << ": "
                                  << (int)g->pixels[r * 640 + x] << ", not " << std::max(p - dark, 0);
                    wipe_Wrong++;
                    break;
                }
            }
            if (wipe_Wrong > 5) break;
        }
    }
    int result = fake_Blit(g, palette, setpal, shade);
    if (k == 0) now_ms += 10;
    return result;
}

TEST_F(Timeline, EveryRowOfTheWipesFollowsTheLimits)
{
    for (int r = 0; r < 480; r++)
        for (int x = 0; x < 640; x++) picture_pixels[r * 640 + x] = (unsigned char)(x + 2 * r);
    wipe_Picture = picture_pixels.data();
    show_Glue.blit = wipe_Blit;
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        shown.clear();
        wipe_Mode = mode;
        wipe_Checked = wipe_Wrong = 0;
        title_Show(mode, &picture, &frame, nullptr);
        // The wipe ends with the frame that sets m to 460: frame 460.
        size_t wipe = 1;
        while (wipe < shown.size() && (mode == 0 || shown[wipe].setpal == 0)) wipe++;
        EXPECT_EQ(wipe, 461u);
        EXPECT_EQ(shown.size() > wipe, mode == 1);   // only the title fades out after its wipe
        EXPECT_GT(wipe_Checked, 50);
        EXPECT_EQ(wipe_Wrong, 0);
    }
}

TEST_F(Timeline, IntroPlaysTenSecondsAtTenFramesASecond)
{
    show_Intro(&frame, nullptr);
    ASSERT_EQ(intro_frames.size(), 500u);   // 20 ms a frame
    for (size_t i = 0; i < intro_frames.size(); i++) EXPECT_FLOAT_EQ(intro_frames[i], i * 0.2f);
}

}  // namespace

namespace {

// The show's scene table: the key each scene answers to and its time speed.
const struct {
    int key;
    const char* file;
    double speed;
} kSceneTable[] = {
    {'1', "scene02.plg", 0.8}, {'2', "scene03.plg", 0.8}, {'3', "scene06.plg", 1.0}, {'4', "scene07.plg", 0.8},
    {'5', "scene08.plg", 0.8}, {'6', "scene09.plg", 1.0}, {'7', "scene10.plg", 0.8}, {'8', "scene11.plg", 1.0},
    {'9', "scene13.plg", 1.0}, {'0', "scene14.plg", 0.8}, {'T', "scene17.plg", 0.8},
};

// The music positions past which the scene on screen ("from") gives way to
// the next ("to").
const struct {
    int position;
    int from, to;
} kMusicRows[] = {
    {2982544, '1', '2'},  {4264168, '2', '3'},  {5450070, '3', '4'},  {6810684, '4', '5'},
    {8327916, '5', '6'},  {9719988, '6', '7'},  {10962404, '7', '8'}, {12392536, '8', '9'},
    {13515318, '9', '0'}, {14445396, '0', 'T'},
};

// The scenes in the order they came on screen, as "1 2 3".
std::string scene_Order()
{
    std::string s;
    int last = -1;
    for (const Shown& f : shown)
        if (f.scene && f.scene != last) {
            if (!s.empty()) s += ' ';
            s += (char)(last = f.scene);
        }
    return s;
}

// The first frame of `key` from frame `from` on; shown.size() when none.
size_t first_Frame(int key, size_t from = 0)
{
    while (from < shown.size() && shown[from].scene != key) from++;
    return from;
}

}  // namespace

// Each scene's key brings its own scene file, and the scene clock runs at
// the scene's speed from 0 at its first frame: for the first scene after
// its opening frame, for every other scene after the change to it.
TEST_F(Timeline, EverySceneKeyBringsItsSceneAtItsSpeed)
{
    int frame = 2;
    for (const auto& row : kSceneTable)
        if (row.key != '1') keys[frame] = row.key, frame += 20;
    run(frame);
    size_t at = 1;   // frame 0 opens the first scene, whose clock then starts again
    for (const auto& row : kSceneTable) {
        SCOPED_TRACE(std::string(1, (char)row.key));
        at = first_Frame(row.key, at);
        ASSERT_LT(at + 3, shown.size());
        for (size_t m = 0; m < 4; m++) {
            EXPECT_EQ(shown[at + m].file, row.file);
            EXPECT_EQ(shown[at + m].freq, row.speed);
            EXPECT_NEAR(shown[at + m].t, m * 0.020 * row.speed, 1e-9) << "frame " << m;
        }
    }
    EXPECT_EQ(scene_Order(), "1 2 3 4 5 6 7 8 9 0 T");
}

// A music position at a row's own position leaves its scene on screen; one
// byte past it moves the show on. From the first scene the show walks the
// rows before it in turn, each only while its "from" scene is on screen,
// and stays on the last scene it reaches, at full brightness.
TEST_F(Timeline, EveryMusicRowMovesOnOnlyPastItsPosition)
{
    std::string before = "1";
    for (const auto& row : kMusicRows) {
        std::string after = before + ' ' + (char)row.to;
        for (int past : {0, 1}) {
            restart();
            int pos = row.position + past;
            position = [pos](int) { return pos; };
            run(140);
            SCOPED_TRACE(std::to_string(pos));
            EXPECT_EQ(scene_Order(), past ? after : before);
            for (size_t i = 120; i < shown.size(); i++) EXPECT_EQ(shown[i].shade, 0) << "frame " << i;
        }
        before = after;
    }
}

// At the end position the show plays on; one byte past it the end picture
// comes, at once.
TEST_F(Timeline, TheEndPictureComesOnlyPastTheEndPosition)
{
    for (int pos : {17000000, 17000001}) {
        SCOPED_TRACE(pos);
        restart();
        position = [pos](int) { return pos; };
        ShowReport r = run(120);
        bool end = pos > 17000000;
        EXPECT_EQ(r.frames, end ? 1 : 119);
        EXPECT_EQ(first_Frame(0) < shown.size(), end) << "the end picture's frames";
        if (!end) {
            EXPECT_EQ(scene_Order(), "1 2 3 4 5 6 7 8 9 0 T");
        }
    }
}

// What is read during the fade-out from '1' towards '5' (pressed after
// frame 2; frames 3 to 9 fade): the target's key starts the fade-out again,
// the key of the scene on screen only pulses, a music change retargets it,
// Escape ends at once, the end position shows the end picture, and of
// Escape and the end position in one frame Escape wins, while the end
// position wins over a key.
TEST_F(Timeline, WhatAFadeOutAnswers)
{
    const std::string full = "1:-10 1:-20 1:-30 1:-40 1:-50 1:-60 1:-70 5:-54 ";
    const std::string again = "1:-10 1:-20 1:-30 1:-10 1:-20 1:-30 1:-40 1:-50 1:-60 1:-70 ";
    const struct {
        const char* what;
        int key;         // read after frame 5, at shade -30
        int position;    // from then on
        std::string fade;   // frames 3 to 13; empty when the loop ended after frame 5
        bool end_picture;
    } cases[] = {
        {"the target's key", '5', 0, again + "5:-54 ", false},
        {"the scene on screen's key", '1', 0, full + "5:-44 5:-34 5:-24 ", false},
        {"a key without a scene", 'A', 0, full + "5:-44 5:-34 5:-24 ", false},
        {"the music past '1'", 0, 2982545, again + "2:-54 ", false},
        {"Escape", 27, 0, "", false},
        {"the end position", 0, 17000001, "", true},
        {"Escape and the end position", 27, 17000001, "", false},
        {"a key and the end position", '3', 17000001, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        keys[3] = '5';
        if (c.key) keys[6] = c.key;
        const int pos = c.position;
        position = [pos](int n) { return n < 6 ? 0 : pos; };
        ShowReport r = run(30);
        if (c.fade.empty()) {
            EXPECT_EQ(r.frames, 5);
            EXPECT_EQ(first_Frame(0) < shown.size(), c.end_picture);
        } else {
            EXPECT_EQ(scenes(3, 11), c.fade);
        }
        if (c.key && c.key != 27 && !c.end_picture) {
            EXPECT_EQ(shown[6].pulses, std::string(1, (char)c.key));
        }
    }
}
