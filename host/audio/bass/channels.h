// Inside the library: its error code, its initialised state and the table
// of channels (loaded modules, and any other kind of player) that the entry
// points share. A channel kind brings its own start, stop, position and
// free functions; the table does the rest. Control thread only.
#pragma once

#include <vector>

#include "mixer.h"

struct BassChannel {
    void* source;                           // the player's state
    MixRender render;                       // what the mixer thread calls
    int (*start)(void* source);             // rewinds the source; 1 on success
    void (*stop)(void* source);
    unsigned (*position)(const void* source);
    void (*release)(void* source);
    int playing;
};

extern int bass_initialized;

int bass_Fail(int code);                     // records the code, returns 0
void bass_Succeed();                         // records BASS_OK
unsigned bass_AddChannel(const BassChannel& c);   // its handle, 0 with BASS_ERR_FULL
BassChannel* bass_Channel(unsigned handle);  // null when the handle names no channel
int bass_Play(unsigned handle);              // starts a channel (shared by the play calls)
void bass_FreeChannels();                    // stops and frees every channel

// The whole of a file, or a BASS_ERR_ code.
int bass_ReadFile(const char* name, std::vector<unsigned char>& data);
