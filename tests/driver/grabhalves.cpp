// grabhalves TITLE [MS] [t]: test helper that watches the X window titled
// TITLE and prints, every MS milliseconds (default 40), the mean grey level
// of its left and right halves as "left right" (with t: "left right ms",
// the wall time of the sample since the first one). Waits up to 10 s for the
// window to appear and ends when it is gone; samples start once it is shown.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "xfind.h"

static int ignore_Errors(Display*, XErrorEvent*)
{
    return 0;
}

// The window titled `title`, waiting up to `tries` times 50 ms; 0 if none.
static Window wait_Window(Display* d, const char* title, int tries)
{
    for (int i = 0; i < tries; i++) {
        if (Window w = find_Window(d, DefaultRootWindow(d), title)) return w;
        usleep(50000);
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: grabhalves TITLE [MS]\n");
        return 2;
    }
    int ms = argc > 2 ? atoi(argv[2]) : 40;
    bool stamped = argc > 3 && strcmp(argv[3], "t") == 0;
    long first_ms = -1;
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        fprintf(stderr, "grabhalves: no display\n");
        return 1;
    }
    XSetErrorHandler(ignore_Errors);
    Window w = wait_Window(d, argv[1], 200);
    if (!w) {
        fprintf(stderr, "grabhalves: no window '%s'\n", argv[1]);
        return 1;
    }
    for (;;) {
        XWindowAttributes a;
        // A window may be replaced by another of the same title while the
        // program starts; the watch ends when none is left for a second.
        if (!XGetWindowAttributes(d, w, &a)) {
            if (!(w = wait_Window(d, argv[1], 20))) break;
            continue;
        }
        // The window exists before the program has shown it (it compiles
        // its scripts first); wait until it can be read.
        XImage* img = a.map_state == IsViewable ? XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap) : nullptr;
        if (!img) {
            usleep(ms * 1000);
            continue;
        }
        double sum[2] = {0, 0};
        for (int y = 0; y < a.height; y++)
            for (int x = 0; x < a.width; x++) sum[x >= a.width / 2] += XGetPixel(img, x, y) & 0xFF;
        XDestroyImage(img);
        double half = (double)(a.width / 2) * a.height;
        printf("%d %d", (int)(sum[0] / half + 0.5), (int)(sum[1] / ((double)(a.width - a.width / 2) * a.height) + 0.5));
        if (stamped) {
            timespec ts;
            clock_gettime(CLOCK_MONOTONIC, &ts);
            long now = ts.tv_sec * 1000L + ts.tv_nsec / 1000000;
            if (first_ms < 0) first_ms = now;
            printf(" %ld", now - first_ms);
        }
        printf("\n");
        fflush(stdout);
        usleep(ms * 1000);
    }
    XCloseDisplay(d);
    return 0;
}
