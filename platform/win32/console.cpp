// The Win32 console layer over the dynamic-wrapper console classes. The
// three console objects are defined here, in this order, so that they are
// constructed palette, console, format and destroyed the other way round.
// Errors of the surface and console operations are not caught: only the
// opening is, and its report ends the program.
#include "console.h"

ptc::DynamicPalette palette;
ptc::DynamicConsole console;
ptc::DynamicFormat format(8);

int PTC_Init(int w, int h, const char* title)
{
    try {
        console.open(title, w, h, format, 0);
    } catch (const ptc::DynamicError& e) {
        e.report();
    }
    return 1;
}

VideoSurface* PTC_CreateSurface(int w, int h)
{
    ptc::DynamicSurface* surface = new ptc::DynamicSurface(w, h, format);
    VideoSurface* v = new VideoSurface;
    surface->palette(palette);
    v->pixels = (unsigned char*)surface->lock();
    v->surface = surface;
    return v;
}

int PTC_Update(VideoSurface* v)
{
    v->surface->unlock();
    v->surface->copy(console);
    console.update();
    v->pixels = (unsigned char*)v->surface->lock();
    return 1;
}

int PTC_DestroySurface(VideoSurface* v)
{
    if (v->surface) {
        v->surface->unlock();
        delete v->surface;
    }
    delete v;
    return 1;
}

int PTC_Kbhit()
{
    if (!console.key()) return 0;
    return console.read().code();
}

int PTC_Done()
{
    console.close();
    return 1;
}
