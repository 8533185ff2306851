// The audio library that the Win32 programs load at run time as "BASS.DLL"
// (our own, over the shared mixer, the libxmp tracker player and the
// libmpg123 stream player). This
// header is the whole contract: the entry points are C functions found by
// name; the typedefs below are their types for GetProcAddress's result.
//
// Calls return non-zero on success; on failure 0 (or the value their line
// gives) and BASS_ErrorGetCode tells why, with one of the codes below.
// Playback runs on the library's mixer thread; everything else is called
// from one control thread.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define BASS_API __attribute__((visibility("default")))

enum {
    BASS_OK = 0,
    BASS_ERR_INIT = 1,        // the library is not initialised (BASS_Init)
    BASS_ERR_ALREADY = 2,     // BASS_Init on an initialised library
    BASS_ERR_DEVICE = 3,      // a device other than -1, the default output
    BASS_ERR_OUTPUT = 4,      // no sound output could be opened, not even the silent one
    BASS_ERR_FILEOPEN = 5,    // the file cannot be opened or is not a regular file
    BASS_ERR_FILEREAD = 6,    // the file could not be read whole
    BASS_ERR_TOOLARGE = 7,    // the file is larger than the library takes (64 MiB)
    BASS_ERR_FORMAT = 8,      // not a format the library plays
    BASS_ERR_DAMAGED = 9,     // the file is truncated or damaged
    BASS_ERR_MEMORY = 10,     // out of memory
    BASS_ERR_HANDLE = 11,     // not a handle of a loaded channel
    BASS_ERR_START = 12,      // the player could not start
    BASS_ERR_FULL = 13,       // every channel slot is taken
    BASS_ERR_PARAM = 14,      // an argument the library does not take
};

// Opens the sound output: `device` -1 is the default output (a silent one
// that keeps real-time pace when no sound card opens); `freq`, `flags` and
// `window` are accepted and not used: the output runs at 44100 Hz.
BASS_API int BASS_Init(int device, unsigned freq, unsigned flags, void* window);
BASS_API int BASS_Start(void);                 // the mixer thread starts pulling the playing channels
BASS_API int BASS_Free(void);                  // stops and frees every channel, closes the output
BASS_API int BASS_ErrorGetCode(void);          // the code of the last failure, BASS_OK after none

// Loads a tracker module (XM, MOD, S3M, IT, ...) from a file: `mem` must be
// 0 (from a file), `offset` and `length` 0 (the whole file); `flags` are
// accepted and not used. Returns the channel handle, 0 on failure.
BASS_API unsigned BASS_MusicLoad(int mem, const char* file, unsigned offset, unsigned length, unsigned flags);
// Starts a loaded module from its first order; it plays once, not looped.
// A module that already plays goes on.
BASS_API int BASS_MusicPlay(unsigned handle);

// Opens an MP3 stream from a file: `mem` must be 0 (from a file), `offset`
// and `length` 0 (the whole file); `flags` are accepted and not used.
// Returns the channel handle, 0 on failure (BASS_ERR_FORMAT when the file
// holds no MPEG audio frame).
BASS_API unsigned BASS_StreamCreateFile(int mem, const char* file, unsigned offset, unsigned length, unsigned flags);
// Starts a stream; `flush` must be 0, `flags` are accepted and not used. A
// stream plays once and then stays at its end; one that already plays goes on.
BASS_API int BASS_StreamPlay(unsigned handle, int flush, unsigned flags);

// The channel's position: for a stream, the bytes of decoded sound (16-bit
// stereo at the stream's rate) that the output has played; for a module, the order in the low 16 bits and
// the row in the high 16 bits. 0xFFFFFFFF on failure.
BASS_API unsigned BASS_ChannelGetPosition(unsigned handle);

typedef int (*BASS_InitFn)(int, unsigned, unsigned, void*);
typedef int (*BASS_StartFn)(void);
typedef int (*BASS_FreeFn)(void);
typedef int (*BASS_ErrorGetCodeFn)(void);
typedef unsigned (*BASS_MusicLoadFn)(int, const char*, unsigned, unsigned, unsigned);
typedef int (*BASS_MusicPlayFn)(unsigned);
typedef unsigned (*BASS_StreamCreateFileFn)(int, const char*, unsigned, unsigned, unsigned);
typedef int (*BASS_StreamPlayFn)(unsigned, int, unsigned);
typedef unsigned (*BASS_ChannelGetPositionFn)(unsigned);

#ifdef __cplusplus
}
#endif
