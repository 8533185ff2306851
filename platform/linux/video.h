// Display glue: one console with the grey palette; frames are presented with
// the global shade added to every pixel.
#pragma once

#include "gfx.h"

int video_Init(int w, int h);            // opens the console once; later calls do nothing
int video_Blit(Gfx* image, int shade, int x, int y, int w, int h);
int video_Kbhit();                       // 1 when the waiting key is Escape
int video_Done();                        // closes the console once
