// The silent output: where no sound card opens, a thread of our own pulls
// the mixer's frames at real-time pace, measured on the steady clock, and
// throws them away. Called by the mixer only.
#pragma once

#include <cstdint>

typedef void (*SilentPull)(int16_t* out, int frames);

void silent_Open(SilentPull pull, int rate, int chunk);   // starts the thread, paused
void silent_Close();                                      // stops and joins it
void silent_Run(int running);
void silent_Lock();                                       // holds the thread off between a pull and the next
void silent_Unlock();
