// The music glue of the Win32 version 0.7 program over "BASS.DLL": the
// module is loaded at start-up and played after the title; its position
// (order in the low 16 bits, row in the high 16 bits) drives the timeline
// and the beat flashes. Any failure at start-up ends the program with exit
// code 0 before anything else of the show is touched.
#include "musicapi.h"

#include "bassapi.h"

bool bass_FetchPlayer()
{
    return bass_Fetch(bass.BASS_MusicLoad, "BASS_MusicLoad") && bass_Fetch(bass.BASS_MusicPlay, "BASS_MusicPlay");
}

int MUSIC_init(const char* file)
{
    MUSIC_loadLibrary();
    if (!bass.BASS_Init(-1, 44100, 0, GetForegroundWindow())) MUSIC_error("Can't initialize device");
    bass.BASS_Start();
    musicHandle = bass.BASS_MusicLoad(0, file, 0, 0, 5);
    if (!musicHandle) MUSIC_error("Can't play the file");
    return 1;
}

int MUSIC_play()
{
    bass.BASS_MusicPlay(musicHandle);
    return 1;
}

int MUSIC_getPosition()
{
    return (int)(bass.BASS_ChannelGetPosition(musicHandle) & 0xFFFF);
}

int MUSIC_sync()
{
    unsigned p = bass.BASS_ChannelGetPosition(musicHandle);
    return MUSIC_beat((int)(p & 0xFFFF), (int)(p >> 16));
}
