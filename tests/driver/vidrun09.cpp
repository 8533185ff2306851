// Test driver for the version 0.9 display and music glue, run as the
// version 0.9 program runs them.
//
//   vidrun09 PICTURE PALETTE MUSIC
//
// Sets up the music with MUSIC, loads PICTURE and PALETTE, opens the
// console at 640 by 480 (a second open at 320 by 200 does nothing), starts
// the music and fades the picture in from shade -63 to 0, printing "faded
// in" when it is shown at full brightness. It then presents the picture
// every 10 ms without reloading the palette, except on keys:
//   'D' reloads it at shade -40 and prints "dark"
//   'K' presents at shade 0 without reloading and prints "kept"
//   'B' reloads it at shade 0 and prints "bright"
//   Escape ends (exit code 0); after 60 s it gives up (exit code 3).
// Every 50 ms it prints "position P at T ms": the music's byte position and
// the time since the music started.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "gfx.h"
#include "musicapi.h"
#include "pal.h"
#include "video.h"

using Clock = std::chrono::steady_clock;

static long ms_Since(Clock::time_point start)
{
    return (long)std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// What a key asks for: the shade and whether the palette is reloaded.
static void on_Key(int key, int* shade, int* setpal)
{
    *setpal = 1;
    if (key == 'D') *shade = -40, printf("dark\n");
    else if (key == 'B') *shade = 0, printf("bright\n");
    else if (key == 'K') *shade = 0, *setpal = 0, printf("kept\n");
    else *setpal = 0;
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: vidrun09 PICTURE PALETTE MUSIC\n");
        return 2;
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    MUSIC_init(argv[3]);
    Gfx* picture = gfx_Load(argv[1]);
    if (!picture) {
        printf("picture '%s' not loaded\n", argv[1]);
        return 1;
    }
    GfxPal* palette = pal_Load(argv[2]);
    video_Init(640, 480);
    video_Init(320, 200);
    MUSIC_play();
    const Clock::time_point start = Clock::now();
    for (int shade = -63; shade <= 0; shade++) {
        video_Blit(picture, palette, 1, shade);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    printf("faded in\n");
    long next_report = 0;
    int code = 0;
    for (;;) {
        int key = video_Kbhit();
        if (key == 27) break;
        int shade = 0, setpal = 0;
        if (key) on_Key(key, &shade, &setpal);
        video_Blit(picture, palette, setpal, shade);
        long ms = ms_Since(start);
        if (ms >= next_report) {
            printf("position %d at %ld ms\n", MUSIC_getPosition(), ms);
            next_report = ms + 50;
        }
        if (ms > 60000) {
            code = 3;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    MUSIC_done();
    gfx_Done(picture);
    free(palette);
    video_Done();
    return code;
}
