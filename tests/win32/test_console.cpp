// The Win32 console glue on SDL's dummy video driver: the shade goes into
// the surface with saturation while the image stays as it was, the console
// and surface are made once, keys come through with the console library's
// codes, a surface keeps its pixel address, and a console that cannot open
// ends the program through the library's report.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "console.h"
#include "display.h"
#include "video.h"

static void press(SDL_Keycode key)
{
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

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

class Win32Video : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        video_Init(640, 480);
        ASSERT_TRUE(dpy_IsOpen());
    }
    void TearDown() override { video_Done(); }
};

TEST_F(Win32Video, ShadeSaturatesInTheFrameAndLeavesTheImage)
{
    struct Case {
        int shade, expected;
    } cases[] = {{-300, 0}, {300, 255}};
    Gfx* g = gfx_Init(640, 480);
    for (int i = 0; i < 640 * 480; i++) g->pixels[i] = (unsigned char)(i * 7);
    Gfx* before = gfx_Init(640, 480);
    memcpy(before->pixels, g->pixels, 640 * 480);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shade);
        EXPECT_EQ(video_Blit(g, c.shade, 0, 0, 640, 480), 1);
        EXPECT_EQ(memcmp(g->pixels, before->pixels, 640 * 480), 0) << "the image was changed";
        for (int y = 0; y < 480; y += 3)
            for (int x = 0; x < 640; x += 5) ASSERT_EQ(window_Grey(x, y), c.expected) << x << "," << y;
    }
    gfx_Done(g);
    gfx_Done(before);
}

TEST_F(Win32Video, ShadeInRangeAddsToEachByte)
{
    Gfx* g = gfx_Init(640, 480);
    g->pixels[0] = 200;                 // row 0, column 0
    g->pixels[640 * 100 + 10] = 10;     // row 100, column 10
    video_Blit(g, 64, 0, 0, 640, 480);
    EXPECT_EQ(window_Grey(0, 0), 255);
    EXPECT_EQ(window_Grey(10, 100), 74);
    EXPECT_EQ(window_Grey(11, 100), 64);
    gfx_Done(g);
}

TEST_F(Win32Video, SecondInitKeepsTheConsoleAndSurface)
{
    SDL_Window* first = dpy_Window();
    EXPECT_EQ(video_Init(320, 200), 1);
    EXPECT_EQ(dpy_Window(), first);
    int w, h;
    SDL_GetWindowSize(dpy_Window(), &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // The surface is still 640 by 480: a full frame reaches the last pixel.
    Gfx* g = gfx_Init(640, 480);
    g->pixels[640 * 480 - 1] = 99;
    video_Blit(g, 0, 0, 0, 640, 480);
    EXPECT_EQ(window_Grey(639, 479), 99);
    gfx_Done(g);
}

TEST(Win32VideoClosed, DoneBeforeInitDoesNothingAndInitAfterDoneOpensAgain)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_FALSE(dpy_IsOpen());
    EXPECT_EQ(video_Done(), 1);
    EXPECT_FALSE(dpy_IsOpen());
    video_Init(640, 480);
    EXPECT_TRUE(dpy_IsOpen());
    video_Done();
    EXPECT_FALSE(dpy_IsOpen());
    video_Init(320, 240);
    ASSERT_TRUE(dpy_IsOpen());
    int w, h;
    SDL_GetWindowSize(dpy_Window(), &w, &h);
    EXPECT_EQ(w, 320);
    video_Done();
}

TEST_F(Win32Video, KeysComeWithTheLibraryCodes)
{
    EXPECT_EQ(PTC_Kbhit(), 0);          // nothing waits: no read (a read would wait here)
    press(SDLK_ESCAPE);
    EXPECT_EQ(PTC_Kbhit(), 27);
    press(SDLK_a);
    press(SDLK_SPACE);
    press(SDLK_7);
    EXPECT_EQ(PTC_Kbhit(), 'A');
    EXPECT_EQ(PTC_Kbhit(), 32);
    EXPECT_EQ(PTC_Kbhit(), '7');
    EXPECT_EQ(PTC_Kbhit(), 0);
    press(SDLK_ESCAPE);
    EXPECT_EQ(video_Kbhit(), 1);
    press(SDLK_q);
    EXPECT_EQ(video_Kbhit(), 0);        // another key is taken and is not Escape
    EXPECT_EQ(video_Kbhit(), 0);
}

TEST_F(Win32Video, SurfaceKeepsItsAddressAndIsStretchedToTheConsole)
{
    VideoSurface* v = PTC_CreateSurface(320, 240);
    unsigned char* first = v->pixels;
    ASSERT_NE(first, nullptr);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) first[y * 320 + x] = (unsigned char)(x / 40 * 32 + y / 60);
    for (int i = 0; i < 3; i++) {
        PTC_Update(v);
        ASSERT_EQ(v->pixels, first) << "update " << i;
    }
    // Each surface pixel covers two by two console pixels.
    EXPECT_EQ(window_Grey(0, 0), 0);
    EXPECT_EQ(window_Grey(81, 1), 32);
    EXPECT_EQ(window_Grey(639, 479), 7 * 32 + 3);
    EXPECT_EQ(window_Grey(160, 120), 2 * 32 + 1);
    PTC_DestroySurface(v);
}

TEST(Win32Surface, LockDisciplineAndFormat)
{
    ptc::DynamicFormat indexed(8), rgb(32);
    EXPECT_THROW(ptc::DynamicSurface(16, 16, rgb), ptc::DynamicError);
    EXPECT_THROW(ptc::DynamicSurface(0, 16, indexed), ptc::DynamicError);
    EXPECT_THROW(ptc::DynamicSurface(1 << 16, 1 << 16, indexed), ptc::DynamicError);
    ptc::DynamicSurface s(16, 8, indexed);
    void* p = s.lock();
    EXPECT_THROW(s.lock(), ptc::DynamicError);
    ptc::DynamicConsole closed;
    s.unlock();
    EXPECT_THROW(s.unlock(), ptc::DynamicError);
    EXPECT_THROW(s.copy(closed), ptc::DynamicError);   // the console is not open
    EXPECT_EQ(s.lock(), p);
    EXPECT_THROW(s.copy(closed), ptc::DynamicError);   // locked
    s.unlock();
}

TEST(Win32VideoDeath, ConsoleThatCannotOpenIsReportedWithExitCode1)
{
    ASSERT_FALSE(dpy_IsOpen());
    EXPECT_EXIT(
        {
            unsetenv("SDL_VIDEODRIVER");
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            video_Init(640, 480);
        },
        ::testing::ExitedWithCode(1), "^error: no display");
}

// The show's screens are 320 by 240 on the 640 by 480 console: such a frame
// is stretched over the whole surface, shaded, and the image stays as it was.
TEST_F(Win32Video, NarrowerFrameIsStretchedOverTheSurface)
{
    Gfx* g = gfx_Init(320, 240);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) g->pixels[y * 320 + x] = (unsigned char)(x / 40 * 30 + y / 60);
    video_Blit(g, -5, 0, 0, 320, 240);
    for (int y = 0; y < 480; y += 7)
        for (int x = 0; x < 640; x += 3) {
            int expected = g->pixels[(y / 2) * 320 + x / 2] - 5;
            ASSERT_EQ(window_Grey(x, y), expected < 0 ? 0 : expected) << x << "," << y;
        }
    EXPECT_EQ(g->pixels[319], 7 * 30);
    // Rows 120 to 239 alone fill the whole surface too.
    video_Blit(g, 0, 0, 120, 320, 120);
    EXPECT_EQ(window_Grey(0, 0), 2);
    EXPECT_EQ(window_Grey(639, 479), 7 * 30 + 3);
    gfx_Done(g);
}

// The Linux show's parts are 640 by 300: after a stretched frame, such a
// frame fills the top 300 rows and leaves the rows below it black.
TEST_F(Win32Video, ShorterFullWidthFrameLeavesTheRowsBelowBlack)
{
    Gfx* narrow = gfx_Init(320, 240);
    memset(narrow->pixels, 180, 320 * 240);
    video_Blit(narrow, 0, 0, 0, 320, 240);
    ASSERT_EQ(window_Grey(0, 479), 180);
    Gfx* part = gfx_Init(640, 300);
    for (int y = 0; y < 300; y++) memset(part->pixels + y * 640, 10 + y / 2, 640);
    video_Blit(part, 5, 0, 0, 640, 300);
    for (int y = 0; y < 480; y += 3)
        for (int x = 0; x < 640; x += 7) ASSERT_EQ(window_Grey(x, y), y < 300 ? 15 + y / 2 : 0) << x << "," << y;
    EXPECT_EQ(window_Grey(639, 299), 15 + 299 / 2);
    EXPECT_EQ(window_Grey(0, 300), 0);
    gfx_Done(narrow);
    gfx_Done(part);
}
