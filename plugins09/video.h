// The display glue of version 0.9: the "Vendriluk" console, opened once.
// Every image brings its own display surface, which is presented through
// a palette file's colours shifted by the fade level.
#pragma once

#include "console.h"
#include "gfx.h"
#include "pal.h"

extern unsigned VIDEO_pal[256];   // the palette words last built, 0x00RRGGBB
extern int video_Set;             // 1 while the console is open

int video_Init(int w, int h);     // opens the console the first time only; 1
// Presents the image's surface; with setpal, first loads `palette` with
// every 6-bit component + shade limited to 0..63 and scaled by 4. 1.
int video_Blit(Gfx* image, GfxPal* palette, int setpal, int shade);
int video_Kbhit();                // the waiting key's code, 0 when none
int video_Done();                 // closes the console when open; 1

// The palette words to the console and to the surface.
int PTC_SetPal(const int* words, VideoSurface* surface);
