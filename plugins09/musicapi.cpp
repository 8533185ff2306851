// The music glue of version 0.9 over "BASS.DLL": the MP3 stream is set up
// at start-up and played when the intro begins; its byte position chooses
// the scenes and ends the show. The library's loading, its error exit and
// MUSIC_done are the Win32 version 0.7 program's.
#include "musicapi.h"

#include "bassapi.h"

bool bass_FetchPlayer()
{
    return bass_Fetch(bass.BASS_StreamCreateFile, "BASS_StreamCreateFile") &&
           bass_Fetch(bass.BASS_StreamPlay, "BASS_StreamPlay");
}

int MUSIC_init(const char* file)
{
    MUSIC_loadLibrary();
    if (!bass.BASS_Init(-1, 44100, 0, GetForegroundWindow())) MUSIC_error("Can't initialize device");
    bass.BASS_Start();
    musicHandle = bass.BASS_StreamCreateFile(0, file, 0, 0, 0);
    if (!musicHandle) MUSIC_error("Can't play the file");
    return 1;
}

int MUSIC_play()
{
    bass.BASS_StreamPlay(musicHandle, 0, 0);
    return 1;
}

int MUSIC_getPosition()
{
    return (int)bass.BASS_ChannelGetPosition(musicHandle);
}
