// The display glue of version 0.9 over the Win32 console layer. Fades work
// on the palette: the console's palette is rebuilt only on the calls that
// ask for it, and otherwise keeps the one built last.
#include "video.h"

unsigned VIDEO_pal[256];
int video_Set;

int PTC_SetPal(const int* words, VideoSurface* surface)
{
    palette.load(words);
    console.palette(palette);
    surface->surface->palette(palette);
    return 1;
}

int video_Init(int w, int h)
{
    if (video_Set) return 1;
    PTC_Init(w, h, "Vendriluk");
    video_Set = 1;
    return 1;
}

// A 6-bit component shifted by the shade, as an 8-bit one.
static unsigned level(int c, int shade)
{
    int v = c + shade;
    v = v < 0 ? 0 : v > 63 ? 63 : v;
    return (unsigned)v * 4;
}

int video_Blit(Gfx* image, GfxPal* pal, int setpal, int shade)
{
    if (setpal) {
        for (int i = 0; i < 256; i++) {
            const unsigned char* c = pal->rgb[i];
            VIDEO_pal[i] = level(c[0], shade) << 16 | level(c[1], shade) << 8 | level(c[2], shade);
        }
        PTC_SetPal((const int*)VIDEO_pal, image->surface);
    }
    PTC_Update(image->surface);
    return 1;
}

int video_Kbhit()
{
    return PTC_Kbhit();
}

int video_Done()
{
    if (video_Set) {
        PTC_Done();
        video_Set = 0;
    }
    return 1;
}
