// The Win32 console layer: one console and display surfaces of 8-bit pixels.
// A VideoSurface stays locked between calls, so its pixels can be written
// directly, and keeps its pixels at one address for its whole life.
// Shared by the display glue of every Win32 program.
#pragma once

#include "dynamic.h"

struct VideoSurface {
    unsigned char* pixels;        // the locked surface's pixels
    ptc::DynamicSurface* surface;
};

// The console objects, constructed before main in the order palette,
// console, format (and destroyed in the reverse order).
extern ptc::DynamicPalette palette;
extern ptc::DynamicConsole console;
extern ptc::DynamicFormat format;   // 8 bits per pixel, indexed

int PTC_Init(int w, int h, const char* title);   // a console that cannot open: report, exit code 1
VideoSurface* PTC_CreateSurface(int w, int h);   // locked, with the palette
int PTC_Update(VideoSurface* v);                 // copies the surface to the console and shows it
int PTC_DestroySurface(VideoSurface* v);
int PTC_Kbhit();                                 // the waiting key's code, 0 when none
int PTC_Done();

// The version 0.7 glue's palette words (grey ramp) and its palette call,
// which loads them into the palette object and hands that to the console.
extern unsigned VIDEO_pal[256];
int PTC_SetPal(const int* words);
