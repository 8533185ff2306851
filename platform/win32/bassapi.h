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
    BASS_MusicLoadFn BASS_MusicLoad;                 // tracker module programs only
    BASS_MusicPlayFn BASS_MusicPlay;
    BASS_StreamCreateFileFn BASS_StreamCreateFile;   // MP3 stream programs only
    BASS_StreamPlayFn BASS_StreamPlay;
    BASS_ChannelGetPositionFn BASS_ChannelGetPosition;
};

extern HMODULE bassLibrary;       // null until loaded
extern BassEntryPoints bass;      // all set once the library is loaded, else all null
extern unsigned musicHandle;

// Loads "BASS.DLL" and fetches the program's seven entry points; a library
// that does not load or lacks one of them: "Error: Can't load BASS.DLL",
// exit code 0.
int MUSIC_loadLibrary();
int MUSIC_freeLibrary();
// The two entry points that play the program's music (a tracker module's or
// an MP3 stream's), fetched between BASS_Start and BASS_ChannelGetPosition;
// each program's music glue has its own. False when one is missing.
bool bass_FetchPlayer();

// The named entry point of the loaded library into `entry`; false when the
// library does not export it.
template <typename F>
bool bass_Fetch(F& entry, const char* name)
{
    entry = (F)GetProcAddress(bassLibrary, name);
    return entry != nullptr;
}
          // unloads the library when loaded
// "Error(<code>): <text>", then the library is freed; exit code 0.
[[noreturn]] void MUSIC_error(const char* text);
