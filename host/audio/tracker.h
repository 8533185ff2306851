// A tracker module (XM, MOD, S3M, IT, ...) and its player over libxmp. The
// player renders tick by tick, publishes the order position, pattern and
// row that it reached, and stops at the end of the song instead of looping.
// trk_Render runs on the mixer thread; trk_Status and trk_SetVolume may be
// called from any thread; the rest from the control thread while the
// module is not attached to a mixer.
#pragma once

#include <cstdint>

struct Tracker;

struct TrackerStatus {
    int position;   // index in the order list
    int pattern;
    int row;
    int ended;      // 1 once the song has played its last row
};

enum { TRK_OK, TRK_FORMAT, TRK_DAMAGED, TRK_MEMORY, TRK_PLAYER };

Tracker* trk_Load(const void* data, long size, int* error);   // null and *error on failure
int trk_Start(Tracker* t, int rate);      // rewinds to the first order; TRK_OK or TRK_PLAYER
void trk_Stop(Tracker* t);
void trk_Render(void* t, int16_t* out, int frames);   // a MixRender
TrackerStatus trk_Status(const Tracker* t);
void trk_SetVolume(Tracker* t, int volume);   // 0..64, 64 = as the module says
void trk_Free(Tracker* t);
