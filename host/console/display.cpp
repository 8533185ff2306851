// Display core over SDL2's window surface: frames are stretched through the
// palette (its words are already XRGB) straight into the window surface when
// that is XRGB of the console's size, else into a console-size XRGB buffer
// that is blitted to it, and pushed to the screen. No renderer is involved,
// so a present never waits for vertical sync. SDL's own conversion is no
// help here: it cannot scale an 8-bit surface into a 32-bit one, its 32-bit
// stretch picks other rows than the nearest-neighbour rule below, and its
// unscaled palette blit is slower than this loop. Key codes follow
// the console library's virtual key codes (letters upper case, digits and
// space as characters, Escape 27); unknown keys are not queued.
#include "display.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

constexpr int KEY_QUEUE = 64;

#if defined(__SANITIZE_ADDRESS__)
// SDL's X11 driver starts D-Bus, whose library keeps a connection buffer
// that it never frees; leak checks of programs with a window ignore it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
#endif

static SDL_Window* window;
static SDL_Surface* frame;      // console-size XRGB8888 copy of the last loaded frame
static bool frame_in_window;    // the last frame went straight into the window surface
static std::vector<int> columns;   // source column of every window column
static int columns_for = -1;       // source width that `columns` was made for
static int keys[KEY_QUEUE];
static int key_head, key_count;
static char error[256];

static int key_Code(SDL_Keycode k)
{
    if (k >= 'a' && k <= 'z') return k - 'a' + 'A';
    if ((k >= '0' && k <= '9') || k == ' ' || k == ',' || k == '.' || k == '/' || k == ';' || k == '=' ||
        k == '[' || k == '\\' || k == ']' || k == '-')
        return k;
    if (k >= SDLK_F1 && k <= SDLK_F12) return 112 + (k - SDLK_F1);
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return 97 + (k - SDLK_KP_1);
    switch (k) {
    case SDLK_ESCAPE: return 27;
    case SDLK_RETURN: case SDLK_KP_ENTER: return 10;
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 16;
    case SDLK_LCTRL: case SDLK_RCTRL: return 17;
    case SDLK_LALT: case SDLK_RALT: return 18;
    case SDLK_PAUSE: return 19;
    case SDLK_CAPSLOCK: return 20;
    case SDLK_PAGEUP: return 33;
    case SDLK_PAGEDOWN: return 34;
    case SDLK_END: return 35;
    case SDLK_HOME: return 36;
    case SDLK_LEFT: return 37;
    case SDLK_UP: return 38;
    case SDLK_RIGHT: return 39;
    case SDLK_DOWN: return 40;
    case SDLK_KP_0: return 96;
    case SDLK_DELETE: return 127;
    case SDLK_INSERT: return 155;
    default: return 0;
    }
}

static void push_Key(int code)
{
    if (!code || key_count == KEY_QUEUE) return;
    keys[(key_head + key_count) % KEY_QUEUE] = code;
    key_count++;
}

// The window surface when frames can be written into it directly.
static SDL_Surface* direct_Surface()
{
    SDL_Surface* screen = SDL_GetWindowSurface(window);
    if (screen && screen->format->format == SDL_PIXELFORMAT_XRGB8888 && screen->w == frame->w &&
        screen->h == frame->h)
        return screen;
    return nullptr;
}

static void present()
{
    SDL_Surface* screen = SDL_GetWindowSurface(window);
    if (!screen) return;
    if (!frame_in_window) SDL_BlitSurface(frame, nullptr, screen, nullptr);
    SDL_UpdateWindowSurface(window);
}

// A closed window ends the program at once, as the console library does.
static void handle_Event(const SDL_Event& e)
{
    if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
        dpy_Close();
        exit(0);
    }
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) present();
    if (e.type == SDL_KEYDOWN && !e.key.repeat) push_Key(key_Code(e.key.keysym.sym));
}

static void pump_Events()
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle_Event(e);
}

static int open_Fail(const char* message)
{
    snprintf(error, sizeof error, "%s", message);
    return 0;
}

// Without an explicit driver, SDL would fall back to an invisible offscreen
// window when there is no display; that must be an error instead. Once up,
// the video subsystem stays up until the program ends (closing the console
// destroys only its window), so the X libraries SDL loaded stay loaded.
static int video_Up()
{
    const char* wanted = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    int explicit_driver = wanted && *wanted;
    const char* x11 = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    if (!explicit_driver && !(x11 && *x11) && !(wayland && *wayland))
        return open_Fail("no display to open a window on (DISPLAY is not set)");
    if (SDL_WasInit(SDL_INIT_VIDEO)) return 1;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL would back the window surface with OpenGL where it can; without a
    // GPU that is a software renderer with threads of its own, which cost
    // more than the engine and count in the process's processor clock (the
    // show's clock). Plain X11 shared memory is several times faster here.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return open_Fail(SDL_GetError());
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!explicit_driver && driver && (!strcmp(driver, "offscreen") || !strcmp(driver, "dummy"))) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return open_Fail("no display to open a window on");
    }
    return 1;
}

int dpy_Open(const char* title, int w, int h)
{
    if (window) return open_Fail("the console is already open");
    if (w <= 0 || h <= 0) return open_Fail("the console size must be positive");
    if (!video_Up()) return 0;
    window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_SHOWN);
    frame = window ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_XRGB8888) : nullptr;
    if (!frame) {
        open_Fail(SDL_GetError());
        dpy_Close();
        return 0;
    }
    SDL_FillRect(frame, nullptr, 0);
    frame_in_window = false;
    columns.assign(w, 0);
    columns_for = -1;
    key_head = key_count = 0;
    pump_Events();
    return 1;
}

void dpy_Close()
{
    if (frame) SDL_FreeSurface(frame);
    if (window) SDL_DestroyWindow(window);
    frame = nullptr;
    window = nullptr;
}

int dpy_IsOpen()
{
    return window != nullptr;
}

void dpy_Load(const uint8_t* pixels, int w, int h, int pitch, const uint32_t palette[256])
{
    if (!window || w <= 0 || h <= 0) return;
    int cw = frame->w, ch = frame->h;
    if (columns_for != w) {
        for (int x = 0; x < cw; x++) columns[x] = (int)((long)x * w / cw);
        columns_for = w;
    }
    SDL_Surface* screen = direct_Surface();
    SDL_Surface* target = screen ? screen : frame;
    frame_in_window = screen != nullptr;
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    const uint32_t* previous = nullptr;
    long previous_row = -1;
    for (int y = 0; y < ch; y++) {
        long row = (long)y * h / ch;
        uint32_t* dst = (uint32_t*)((uint8_t*)target->pixels + (long)y * target->pitch);
        // A frame smaller than the console repeats rows: copy the one just made.
        if (row == previous_row) memcpy(dst, previous, sizeof(uint32_t) * cw);
        else {
            const uint8_t* src = pixels + row * pitch;
            for (int x = 0; x < cw; x++) dst[x] = palette[src[columns[x]]];
        }
        previous = dst;
        previous_row = row;
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
}

void dpy_Update()
{
    if (!window) return;
    present();
    pump_Events();
}

int dpy_KeyWaiting()
{
    if (!window) return 0;
    pump_Events();
    return key_count > 0;
}

int dpy_ReadKey()
{
    SDL_Event e;
    while (window && key_count == 0 && SDL_WaitEvent(&e)) handle_Event(e);
    if (key_count == 0) return 0;
    int code = keys[key_head];
    key_head = (key_head + 1) % KEY_QUEUE;
    key_count--;
    return code;
}

SDL_Window* dpy_Window()
{
    return window;
}

const char* dpy_Error()
{
    return error;
}
