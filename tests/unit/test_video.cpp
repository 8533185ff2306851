// Display glue on SDL's dummy video driver (no X server needed): the shade
// arithmetic in the image itself, which rows are presented and how they are
// stretched, one key per video_Kbhit, open and close only once; and the
// error exit when there is no display at all or the window cannot be made.
#include <SDL.h>
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdlib>

#include "display.h"
#include "fatal.h"
#include "subprocess.h"
#include "video.h"

class Video : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        video_Init(640, 300);
        ASSERT_TRUE(dpy_IsOpen());
    }
    void TearDown() override { video_Done(); }

    // Grey level of the window pixel at (x, y) as last presented.
    static int window_Grey(int x, int y)
    {
        SDL_Surface* s = SDL_GetWindowSurface(dpy_Window());
        Uint32 word = ((Uint32*)((Uint8*)s->pixels + y * s->pitch))[x];
        Uint8 r, g, b;
        SDL_GetRGB(word, s->format, &r, &g, &b);
        EXPECT_TRUE(r == g && g == b) << "pixel " << x << "," << y << " is not grey";
        return r;
    }
};

struct ShadeCase {
    const char* name;
    int shade;
    int before;
    int after;
};

TEST_F(Video, ShadeIsAddedInTheImageWithSaturation)
{
    const ShadeCase cases[] = {
        {"64 on 200 saturates at 255", 64, 200, 255},
        {"64 on 10 adds", 64, 10, 74},
        {"-256 on 255 gives black", -256, 255, 0},
        {"-256 on 0 stays black", -256, 0, 0},
        {"-20 on 15 saturates at 0", -20, 15, 0},
        {"255 on 1 gives white", 255, 1, 255},
        {"0 leaves the byte", 0, 123, 123},
    };
    Gfx* g = gfx_Init(320, 240);
    for (const ShadeCase& c : cases) {
        SCOPED_TRACE(c.name);
        memset(g->pixels, c.before, 320 * 240);
        EXPECT_EQ(video_Blit(g, c.shade, 0, 0, 320, 240), 1);
        for (int i = 0; i < 320 * 240; i++) ASSERT_EQ(g->pixels[i], c.after) << "byte " << i;
        EXPECT_EQ(window_Grey(321, 150), c.after);
    }
    gfx_Done(g);
}

TEST_F(Video, ShadeZeroLeavesEveryByteAlone)
{
    Gfx* g = gfx_Init(320, 240);
    for (int i = 0; i < 320 * 240; i++) g->pixels[i] = (unsigned char)(i * 31 + 7);
    video_Blit(g, 0, 0, 0, 320, 240);
    for (int i = 0; i < 320 * 240; i++) ASSERT_EQ(g->pixels[i], (unsigned char)(i * 31 + 7)) << "byte " << i;
    gfx_Done(g);
}

TEST_F(Video, PresentsRowsFromYStretchedOverTheWindow)
{
    Gfx* g = gfx_Init(320, 240);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) g->pixels[y * 320 + x] = (unsigned char)y;
    video_Blit(g, 1, 0, 10, 320, 100);
    for (int y = 0; y < 240; y++) {
        int shaded = y >= 10 && y < 110;
        ASSERT_EQ(g->pixels[y * 320 + 5], y + shaded) << "row " << y << " shaded only inside the block";
    }
    for (int wy = 0; wy < 300; wy++) ASSERT_EQ(window_Grey(17, wy), 10 + wy * 100 / 300 + 1) << "window row " << wy;
    EXPECT_EQ(window_Grey(0, 0), 11);
    EXPECT_EQ(window_Grey(639, 299), 110);
    gfx_Done(g);
}

// A block that reaches past the image is cut to the rows inside it: every
// one of them down to the last is shaded and shown, nothing past it.
TEST_F(Video, BlockPastTheImageIsCutToItsLastRow)
{
    Gfx* g = gfx_Init(320, 240);
    memset(g->pixels, 100, 320 * 240);
    video_Blit(g, 5, 0, 200, 320, 100);
    for (int y = 0; y < 240; y++) ASSERT_EQ(g->pixels[y * 320 + 7], y >= 200 ? 105 : 100) << "row " << y;
    EXPECT_EQ(window_Grey(3, 299), 105);
    gfx_Done(g);
}

TEST_F(Video, StretchesColumnsByNearestNeighbour)
{
    Gfx* g = gfx_Init(320, 240);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) g->pixels[y * 320 + x] = (unsigned char)(x * 255 / 319);
    video_Blit(g, 0, 0, 0, 320, 240);
    for (int wx = 0; wx < 640; wx++) ASSERT_EQ(window_Grey(wx, 77), (wx / 2) * 255 / 319) << "window column " << wx;
    gfx_Done(g);
}

TEST_F(Video, OpensOnceWithTitleAndSize)
{
    int w = 0, h = 0;
    SDL_GetWindowSize(dpy_Window(), &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 300);
    EXPECT_STREQ(SDL_GetWindowTitle(dpy_Window()), "Ralvento / Quarn");
    SDL_Window* first = dpy_Window();
    EXPECT_EQ(video_Init(320, 240), 1);
    SDL_GetWindowSize(dpy_Window(), &w, &h);
    EXPECT_EQ(dpy_Window(), first) << "a second video_Init reopened the console";
    EXPECT_EQ(w, 640) << "a second video_Init resized the console";
    EXPECT_EQ(h, 300);
}

TEST_F(Video, DoneClosesOnceAndInitOpensAgain)
{
    EXPECT_EQ(video_Done(), 1);
    EXPECT_FALSE(dpy_IsOpen());
    EXPECT_EQ(video_Done(), 1);
    EXPECT_FALSE(dpy_IsOpen());
    video_Init(640, 300);
    EXPECT_TRUE(dpy_IsOpen());
}

// After the console is closed (an error path closes it before a screen's
// last frame or the driver's next key test), the glue answers quietly:
// no key, nothing presented, the image left as it was.
TEST_F(Video, KbhitAndBlitOnAClosedConsole)
{
    video_Done();
    Gfx* g = gfx_Init(4, 2);
    g->pixels[0] = 100;
    EXPECT_EQ(video_Kbhit(), 0);
    EXPECT_EQ(video_Blit(g, 64, 0, 0, 4, 2), 1);
    EXPECT_EQ(g->pixels[0], 100);
    EXPECT_FALSE(dpy_IsOpen());
    gfx_Done(g);
}

static void press(SDL_Keycode key)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.windowID = SDL_GetWindowID(dpy_Window());
    SDL_PushEvent(&e);
}

TEST_F(Video, KbhitTakesOneKeyPerCall)
{
    EXPECT_EQ(video_Kbhit(), 0) << "no key waiting";
    press(SDLK_a);
    press(SDLK_ESCAPE);
    press(SDLK_SPACE);
    press(SDLK_ESCAPE);
    EXPECT_EQ(video_Kbhit(), 0) << "A is consumed and is not Escape";
    EXPECT_EQ(video_Kbhit(), 1) << "then Escape";
    EXPECT_EQ(video_Kbhit(), 0) << "then Space";
    EXPECT_EQ(video_Kbhit(), 1) << "then Escape again";
    EXPECT_EQ(video_Kbhit(), 0) << "queue empty";
}

TEST_F(Video, EscapeIsKeyCode27AndNoOtherKeyIs)
{
    // Escape reads as 27; every other key reads as some code of its own,
    // never 0 (no key) and never 27.
    press(SDLK_ESCAPE);
    EXPECT_EQ(PTC_Kbhit(), 27);
    for (SDL_Keycode key : {SDLK_SPACE, SDLK_a, SDLK_t, SDLK_0, SDLK_9, SDLK_LEFT, SDLK_F1, SDLK_RETURN}) {
        press(key);
        int code = PTC_Kbhit();
        EXPECT_NE(code, 0) << SDL_GetKeyName(key);
        EXPECT_NE(code, 27) << SDL_GetKeyName(key);
    }
    EXPECT_EQ(PTC_Kbhit(), 0) << "queue empty";
}

// The keys that shows bind read as their characters, letters as capitals:
// the scene keys '0' to '9' and 'T', Space, and both ends of the alphabet.
TEST_F(Video, ShowKeysReadAsTheirCharacters)
{
    struct {
        SDL_Keycode key;
        int code;
    } cases[] = {{SDLK_0, '0'}, {SDLK_5, '5'}, {SDLK_9, '9'}, {SDLK_t, 'T'},
                 {SDLK_a, 'A'}, {SDLK_z, 'Z'}, {SDLK_SPACE, ' '}};
    for (const auto& c : cases) {
        press(c.key);
        EXPECT_EQ(PTC_Kbhit(), c.code) << SDL_GetKeyName(c.key);
    }
}

TEST(VideoOpen, NoDisplayIsAnErrorNotAnInvisibleWindow)
{
    struct {
        const char* display;
        const char* line;
    } cases[] = {
        {"DISPLAY=", "error: no display to open a window on (DISPLAY is not set)\n"},
        {"DISPLAY=:7777", "error: no display to open a window on\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.display);
        RunResult r = run_In_Dir({MORVEK_VIDEORUN, "open"}, {}, {c.display, "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
    }
}

static std::jmp_buf exit_Taken;
static int exit_Code;

static void catch_Exit(int code)
{
    exit_Code = code;
    std::longjmp(exit_Taken, 1);
}

// A script's screen may ask for any size; one the display library refuses
// ends the program with the console's report, through the engine's exit (so
// a fuzz target gets control back), and leaves the glue able to open again.
TEST(VideoOpen, AWindowTooLargeEndsThroughTheEngineExit)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    exit_Code = -1;
    plg_ExitHook = catch_Exit;
    testing::internal::CaptureStderr();
    if (!setjmp(exit_Taken)) {
        video_Init(100000, 300);
        ADD_FAILURE() << "video_Init returned";
    }
    plg_ExitHook = nullptr;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exit_Code, 1);
    EXPECT_EQ(err.rfind("error: ", 0), 0u) << err;
    EXPECT_FALSE(dpy_IsOpen());
    video_Init(640, 300);
    EXPECT_TRUE(dpy_IsOpen());
    video_Done();
}

TEST(VideoOpen, ExplicitDriverIsHonoured)
{
    RunResult r = run_In_Dir({MORVEK_VIDEORUN, "open"}, {}, {"DISPLAY=", "SDL_VIDEODRIVER=dummy"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "opened\n");
}
