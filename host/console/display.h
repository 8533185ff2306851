// The display core: one window showing 8-bit indexed frames through a
// palette, stretched (nearest neighbour) over the whole window, a queue of
// pressed keys, and close. Closing the window ends the program with exit
// code 0. Over SDL2; the console classes of both library forms sit on it.
// Called from one thread only.
#pragma once

#include <cstdint>

struct SDL_Window;

int dpy_Open(const char* title, int w, int h);    // 1, or 0 and dpy_Error()
void dpy_Close();
int dpy_IsOpen();
// Converts a frame through `palette` (words 0x00RRGGBB) onto the whole window.
void dpy_Load(const uint8_t* pixels, int w, int h, int pitch, const uint32_t palette[256]);
void dpy_Update();          // shows the loaded frame, without waiting for vertical sync
int dpy_KeyWaiting();       // 1 when a pressed key is queued; never blocks
int dpy_ReadKey();          // takes the next key (waits for one): its code, Escape 27
SDL_Window* dpy_Window();   // the window while open, else null
const char* dpy_Error();    // why the last dpy_Open failed
