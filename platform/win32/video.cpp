// The display glue of the Win32 version 0.7 program: the "Ralvento / Quarn"
// console with a grey ramp and one display-size surface. A frame is shaded
// while it is copied into the surface, so the image itself stays as the
// graph left it, then the surface is shown. The Escape test is the Linux
// program's (video_kbhit.cpp of the Linux glue).
#include "console.h"
#include "video.h"

unsigned VIDEO_pal[256];
static int video_Set;
static VideoSurface* video_Surface;

int PTC_SetPal(const int* words)
{
    palette.load(words);
    console.palette(palette);
    return 1;
}

int video_Init(int w, int h)
{
    if (video_Set) return 1;
    for (int i = 0; i < 256; i++) VIDEO_pal[i] = i * 0x010101;
    PTC_Init(w, h, "Ralvento / Quarn");
    PTC_SetPal((const int*)VIDEO_pal);
    video_Surface = PTC_CreateSurface(w, h);
    video_Set = 1;
    return 1;
}

// Rows y.. of w bytes of the image go to the same rows of the surface; a
// block reaching past the image or the surface is cut to what lies in both.
int video_Blit(Gfx* image, int shade, int, int y, int w, int h)
{
    if (!video_Set) return 1;
    long image_size = (long)image->width * image->height;
    long surface_size = (long)video_Surface->surface->width() * video_Surface->surface->height();
    long size = image_size < surface_size ? image_size : surface_size;
    if (w > 0 && y >= 0 && (long)w * y < size) {
        if ((long)w * (y + (long)h) > size) h = (int)(size / w - y);
        long start = (long)w * y, n = (long)w * h;
        const unsigned char* src = image->pixels + start;
        unsigned char* dst = video_Surface->pixels + start;
        for (long i = 0; i < n; i++) {
            int v = src[i] + shade;
            dst[i] = (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v);
        }
    }
    PTC_Update(video_Surface);
    return 1;
}

int video_Done()
{
    if (video_Set) {
        PTC_DestroySurface(video_Surface);
        video_Surface = nullptr;
        PTC_Done();
        video_Set = 0;
    }
    return 1;
}
