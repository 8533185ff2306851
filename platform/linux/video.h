// Display glue: one console with the grey palette; frames are presented with
// the global shade added to every pixel.
#pragma once

#include "gfx.h"

int video_Init(int w, int h);            // opens the console once; later calls do nothing
int video_Blit(Gfx* image, int shade, int x, int y, int w, int h);   // shades rows y.. in place, presents
int video_Kbhit();                       // 1 when the waiting key is Escape; takes one key per call
int video_Done();                        // closes the console once

// The console layer below the video_ functions.
int PTC_Init(int w, int h, const char* title);   // a console that cannot open ends the program
int PTC_SetPal(const int* words);                // 256 words 0x00RRGGBB for the next frames
int PTC_Blit(unsigned char* pixels, int w, int h);
int PTC_Kbhit();                                 // the waiting key's code, 0 when none
int PTC_Done();
