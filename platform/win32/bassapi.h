// The Win32 music glue's hold on "BASS.DLL": the library handle, the entry
// points fetched by name, the loaded module, and the functions shared by
// the Win32 programs' music glues (library load and free, the error exit,
// MUSIC_done).
#pragma once

#include "bass.h"
#include "win32.h"

struct BassEntryPoints {
    BASS_ErrorGetCodeFn BASS_ErrorGetCode;
    BASS_InitFn BASS_Init;
    BASS_FreeFn BASS_Free;
    BASS_StartFn BASS_Start;
    BASS_MusicLoadFn BASS_MusicLoad;
    BASS_MusicPlayFn BASS_MusicPlay;
    BASS_ChannelGetPositionFn BASS_ChannelGetPosition;
};

extern HMODULE bassLibrary;       // null until loaded
extern BassEntryPoints bass;      // all set once the library is loaded, else all null
extern unsigned musicHandle;

// Loads "BASS.DLL" and fetches its entry points; a library that does not
// load or lacks one of them: "Error: Can't load BASS.DLL", exit code 0.
int MUSIC_loadLibrary();
int MUSIC_freeLibrary();          // unloads the library when loaded
// "Error(<code>): <text>", then the library is freed; exit code 0.
[[noreturn]] void MUSIC_error(const char* text);
