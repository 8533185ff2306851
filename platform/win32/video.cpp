// The display glue of the Win32 version 0.7 program: the "Ralvento / Quarn"
// console with a grey ramp and one display-size surface. A frame is shaded
// while it is copied into the surface, so the image itself stays as the
// graph left it, then the surface is shown. The show's screens may be
// smaller than the console: narrower frames are stretched over the surface,
// full-width ones shorter than it are copied in over black.
// The Escape test is the Linux program's (video_kbhit.cpp of its glue).
#include <cstring>
#include <vector>

#include "console.h"
#include "video.h"

unsigned VIDEO_pal[256];
static int video_Set;
static VideoSurface* video_Surface;
static std::vector<int> columns;   // image column of every surface column when stretching
static int columns_for = -1;       // image width that `columns` was made for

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
    columns.assign(w, 0);
    columns_for = -1;
    video_Set = 1;
    return 1;
}

static inline unsigned char shaded(int byte, int shade)
{
    int v = byte + shade;
    return (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Rows y.. of w bytes of the image go to the same rows of the surface; a
// block reaching past the image or the surface is cut to what lies in both.
// The rest of the surface is black: a frame shorter than the console (the
// 640 by 300 parts) leaves nothing of an earlier, stretched frame below it.
static void copy_Rows(const Gfx* image, int shade, int y, int w, int h)
{
    ptc::DynamicSurface* s = video_Surface->surface;
    long image_size = (long)image->width * image->height;
    long surface_size = (long)s->width() * s->height();
    long size = image_size < surface_size ? image_size : surface_size;
    long start = 0, n = 0;
    if (y >= 0 && (long)w * y < size) {
        if ((long)w * (y + (long)h) > size) h = (int)(size / w - y);
        start = (long)w * y;
        n = (long)w * h;
    }
    const unsigned char* src = image->pixels + start;
    unsigned char* dst = video_Surface->pixels;
    memset(dst, 0, (size_t)start);
    for (long i = 0; i < n; i++) dst[start + i] = shaded(src[i], shade);
    memset(dst + start + n, 0, (size_t)(surface_size - start - n));
}

// A block of another width than the surface's would not line up with its
// rows: it is stretched over the whole surface instead (nearest pixel), as
// the console stretches a frame of another size.
static void stretch_Rows(const Gfx* image, int shade, int y, int w, int h)
{
    ptc::DynamicSurface* s = video_Surface->surface;
    long image_size = (long)image->width * image->height;
    if (y < 0 || (long)w * y >= image_size) return;
    if ((long)w * (y + (long)h) > image_size) h = (int)(image_size / w - y);
    if (h <= 0) return;
    int sw = s->width(), sh = s->height();
    if (columns_for != w) {
        for (int x = 0; x < sw; x++) columns[x] = (int)((long)x * w / sw);
        columns_for = w;
    }
    const unsigned char* block = image->pixels + (long)w * y;
    for (int r = 0; r < sh; r++) {
        const unsigned char* src = block + (long)r * h / sh * w;
        unsigned char* dst = video_Surface->pixels + (long)r * sw;
        for (int x = 0; x < sw; x++) dst[x] = shaded(src[columns[x]], shade);
    }
}

int video_Blit(Gfx* image, int shade, int, int y, int w, int h)
{
    if (!video_Set) return 1;
    if (w > 0 && h > 0) {
        if (w == video_Surface->surface->width()) copy_Rows(image, shade, y, w, h);
        else stretch_Rows(image, shade, y, w, h);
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
