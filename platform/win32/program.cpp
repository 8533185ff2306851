// morvek-w32: the constants in which the Win32 version 0.7 program differs
// from the others.
#include "program.h"

#include "crtdll.h"
#include "dat.h"
#include "musicapi.h"
#include "video.h"

const double prog_ClockFactor = 0.001;           // the runtime's clock counts milliseconds
const double prog_TwoPi = 6.28318530718;
const double prog_ZoomUnit = 6.28318530718 / 256;
const double prog_QuarterTurn = 1.570796326795;
const int prog_PngSideFile = 0;
const int prog_PngKeepExtras = 0;
const int prog_PngSlotSize = 409600;
const char prog_Build[] = "Win32/v0.7";
const float prog_Freq = 1.0f;                    // the show runs in real time

// The music comes first, so a missing sound library or module ends the
// program before the pack is read; the console opens only once every
// section is compiled and warmed up.
void prog_OpenFirst()
{
    MUSIC_init("ralvento.xm");
    dat_Init("ralvento.dat");
}

void prog_OpenLast()
{
    video_Init(640, 480);
}

int prog_OpenVideo(const char* path)
{
    return _open(path, _O_RDONLY | _O_BINARY);
}
