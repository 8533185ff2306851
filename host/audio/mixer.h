// The mixer: one sound output (44100 Hz, 16-bit stereo) that SDL feeds from
// a thread of its own, summing the sources attached to it. When no sound
// device opens, the output is a silent one of ours that still pulls samples
// at real-time pace, so players keep their timing.
// Shared by the sound kits built on it; a source is a render function with
// its state. Everything here is called from one control thread.
#pragma once

#include <cstdint>

constexpr int MIX_RATE = 44100;   // frames per second, two 16-bit samples each

// Writes `frames` stereo frames into `out`; silence when the source has ended.
// Runs on the mixer thread.
typedef void (*MixRender)(void* source, int16_t* out, int frames);

int mix_Open();                    // 1 when an output (real or silent) is open, else 0
void mix_Close();                  // detaches every source and closes the output
void mix_Run(int running);         // 1: the mixer thread pulls sources; 0: it stops
int mix_Add(MixRender render, void* source);   // 1, or 0 when every slot is taken
void mix_Remove(void* source);     // returns once the mixer thread no longer uses the source
void mix_SetGain(int percent);     // amplification of the sum, 100 = unchanged, at most 1000
void mix_Lock();                   // holds the mixer thread off between Lock and Unlock
void mix_Unlock();
