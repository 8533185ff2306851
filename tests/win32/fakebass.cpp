// A stand-in "BASS.DLL" with scripted results, for the music glue's tests.
// The environment sets what it answers:
//   FAKEBASS_INIT      BASS_Init's result (default 1)
//   FAKEBASS_LOAD      BASS_MusicLoad's handle (default 7; 0 = failure)
//   FAKEBASS_ERROR     BASS_ErrorGetCode's code (default 0)
//   FAKEBASS_POSITION  BASS_ChannelGetPosition's value (default 0)
// Each call prints its name and arguments on standard output, so the tests
// see which calls the glue made. Built without BASS_MusicPlay when
// FAKEBASS_NO_MUSICPLAY is defined.
#include <cstdio>
#include <cstdlib>

#define EXPORT extern "C" __attribute__((visibility("default")))

static unsigned env(const char* name, unsigned def)
{
    const char* v = getenv(name);
    return v && *v ? (unsigned)strtoul(v, nullptr, 0) : def;
}

EXPORT int BASS_ErrorGetCode()
{
    return (int)env("FAKEBASS_ERROR", 0);
}

EXPORT int BASS_Init(int device, unsigned freq, unsigned flags, void* window)
{
    printf("BASS_Init(%d, %u, %u, %s)\n", device, freq, flags, window ? "window" : "null");
    return (int)env("FAKEBASS_INIT", 1);
}

EXPORT int BASS_Free()
{
    printf("BASS_Free()\n");
    return 1;
}

EXPORT int BASS_Start()
{
    printf("BASS_Start()\n");
    return 1;
}

EXPORT unsigned BASS_MusicLoad(int mem, const char* file, unsigned offset, unsigned length, unsigned flags)
{
    printf("BASS_MusicLoad(%d, %s, %u, %u, %u)\n", mem, file, offset, length, flags);
    return env("FAKEBASS_LOAD", 7);
}

#ifndef FAKEBASS_NO_MUSICPLAY
EXPORT int BASS_MusicPlay(unsigned handle)
{
    printf("BASS_MusicPlay(%u)\n", handle);
    return 1;
}
#endif

EXPORT unsigned BASS_ChannelGetPosition(unsigned handle)
{
    printf("BASS_ChannelGetPosition(%u)\n", handle);
    return env("FAKEBASS_POSITION", 0);
}
