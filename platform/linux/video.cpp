// Display glue over the console library: opens the "Ralvento / Quarn"
// console with a grey ramp, adds the shade to the presented rows in the image
// itself (saturating at 0 and 255) and hands them to the console, which
// stretches them over the window. The console objects live at file scope, so
// the console also closes when the program exits without video_Done.
#include "video.h"

#include <cstdio>

#include "fatal.h"
#include "ptc.h"

static Palette palette;
static Console console;
static Format format(8);

static int video_Set;
static unsigned VIDEO_pal[256];

// A console that cannot open (no display, a window larger than the display
// library allows) ends the program with the console's own report, through
// the engine's exit, which a fuzz target turns into a return. The exit is
// taken after the handler, so no exception is left half-handled.
int PTC_Init(int w, int h, const char* title)
{
    Error failure("");
    bool failed = false;
    try {
        console.open(title, w, h, format, 0);
    } catch (const Error& e) {
        failure = e;
        failed = true;
    }
    if (failed) {
        fprintf(stderr, "error: %s\n", failure.message());   // as Error::report words it
        plg_Exit(1);
    }
    return 1;
}

int PTC_SetPal(const int* words)
{
    palette.load(words);
    return 1;
}

int PTC_Blit(unsigned char* pixels, int w, int h)
{
    console.load(pixels, w, h, w, format, palette);
    console.update();
    return 1;
}

int PTC_Kbhit()
{
    if (!video_Set) return 0;   // a closed console has no keys
    if (!console.key()) return 0;
    return console.read().code();
}

int PTC_Done()
{
    console.close();
    return 1;
}

int video_Init(int w, int h)
{
    if (video_Set) return 1;
    PTC_Init(w, h, "Ralvento / Quarn");
    for (int i = 0; i < 256; i++) VIDEO_pal[i] = i * 0x10000 + i * 0x100 + i;
    PTC_SetPal((const int*)VIDEO_pal);
    video_Set = 1;
    return 1;
}

// The block is w-byte rows from row y on; a block reaching past the image's
// pixels is cut to the rows that lie inside. A closed console shows nothing.
int video_Blit(Gfx* image, int shade, int, int y, int w, int h)
{
    if (!video_Set) return 1;
    long size = (long)image->width * image->height;
    if (w <= 0 || y < 0 || (long)w * y >= size) return 1;
    if ((long)w * (y + h) > size) h = (int)(size / w - y);
    unsigned char* block = image->pixels + (long)w * y;
    if (shade) {
        long n = (long)w * h;
        for (long i = 0; i < n; i++) {
            int v = block[i] + shade;
            block[i] = (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v);
        }
    }
    PTC_Blit(block, w, h);
    return 1;
}

int video_Done()
{
    if (video_Set) {
        PTC_Done();
        video_Set = 0;
    }
    return 1;
}
