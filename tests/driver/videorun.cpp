// Test driver for the display glue.
//
//   videorun bands EXPECTED.pgm   opens the 640 by 300 console and presents a
//       320 by 240 picture of 64 grey blocks until Escape; writes the picture
//       the window must then show (nearest-neighbour stretch) to EXPECTED.pgm,
//       prints "ready" after the first frame and "escape" when Escape comes
//   videorun time                 presents 200 frames of 640 by 480 on a
//       console of that size and prints the mean cost "present %.3f ms",
//       then the threads the process has while the console is open
//       "threads %d"
//   videorun open                 opens the console, prints "opened", closes
#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "video.h"

static int block_Level(int x, int y)
{
    return (x / 40) * 32 + (y / 30) * 4 + (x / 40 == 7 && y / 30 == 7 ? 3 : 0);
}

static void write_Expected(const char* path, int w, int h, int sw, int sh)
{
    FILE* f = fopen(path, "wb");
    if (!f) return;
    fprintf(f, "P5\n%d %d\n255\n", w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) fputc(block_Level(x * sw / w, y * sh / h), f);
    fclose(f);
}

static int run_Bands(const char* expected)
{
    video_Init(640, 300);
    Gfx* g = gfx_Init(320, 240);
    write_Expected(expected, 640, 300, 320, 240);
    auto start = std::chrono::steady_clock::now();
    for (int frame = 0;; frame++) {
        for (int y = 0; y < 240; y++)
            for (int x = 0; x < 320; x++) g->pixels[y * 320 + x] = (unsigned char)block_Level(x, y);
        video_Blit(g, 0, 0, 0, 320, 240);
        if (frame == 0) {
            printf("ready\n");
            fflush(stdout);
        }
        if (video_Kbhit()) {
            printf("escape\n");
            break;
        }
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) {
            printf("timeout\n");
            return 3;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    gfx_Done(g);
    video_Done();
    return 0;
}

// Threads of this process, from /proc.
static int thread_Count()
{
    DIR* d = opendir("/proc/self/task");
    if (!d) return -1;
    int n = 0;
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') n++;
    closedir(d);
    return n;
}

static int run_Time()
{
    video_Init(640, 480);
    Gfx* g = gfx_Init(640, 480);
    const int frames = 200;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; i++) {
        memset(g->pixels, i & 255, 640 * 480);
        video_Blit(g, 0, 0, 0, 640, 480);
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    printf("present %.3f ms\n", ms / frames);
    printf("threads %d\n", thread_Count());
    gfx_Done(g);
    video_Done();
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 3 && !strcmp(argv[1], "bands")) return run_Bands(argv[2]);
    if (argc == 2 && !strcmp(argv[1], "time")) return run_Time();
    if (argc == 2 && !strcmp(argv[1], "open")) {
        video_Init(640, 300);
        printf("opened\n");
        video_Done();
        return 0;
    }
    fprintf(stderr, "usage: videorun bands EXPECTED.pgm | time | open\n");
    return 2;
}
