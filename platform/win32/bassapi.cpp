// Loading "BASS.DLL" and letting it go. The library is reached only through
// LoadLibraryA and GetProcAddress; a library without every entry point the
// glue calls is as good as none. MUSIC_done frees only what was loaded, so
// an error exit before the library was loaded does not call into nothing.
#include "bassapi.h"

#include <cstdio>

#include "musicapi.h"

HMODULE bassLibrary;
BassEntryPoints bass;
unsigned musicHandle;

static void forget_EntryPoints()
{
    bass = BassEntryPoints();
}

int MUSIC_loadLibrary()
{
    bassLibrary = LoadLibraryA("BASS.DLL");
    bool complete = bassLibrary && bass_Fetch(bass.BASS_ErrorGetCode, "BASS_ErrorGetCode") &&
                    bass_Fetch(bass.BASS_Init, "BASS_Init") && bass_Fetch(bass.BASS_Free, "BASS_Free") &&
                    bass_Fetch(bass.BASS_Start, "BASS_Start") && bass_FetchPlayer() &&
                    bass_Fetch(bass.BASS_ChannelGetPosition, "BASS_ChannelGetPosition");
    if (!complete) {
        MUSIC_freeLibrary();
        printf("Error: Can't load BASS.DLL\n");
        ExitProcess(0);
    }
    return 1;
}

int MUSIC_freeLibrary()
{
    if (bassLibrary) {
        FreeLibrary(bassLibrary);
        bassLibrary = nullptr;
    }
    forget_EntryPoints();
    return 1;
}

void MUSIC_error(const char* text)
{
    printf("Error(%d): %s\n", bass.BASS_ErrorGetCode(), text);
    bass.BASS_Free();
    MUSIC_freeLibrary();
    ExitProcess(0);
}

int MUSIC_done()
{
    if (!bassLibrary) return 1;
    bass.BASS_Free();
    MUSIC_freeLibrary();
    return 1;
}
