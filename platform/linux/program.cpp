// morvek-x11: the constants in which the Linux program differs from the others.
#include "program.h"

#include <fcntl.h>

#include "dat.h"
#include "musicapi.h"
#include "video.h"

const double prog_ClockFactor = 0.000001f;       // clock() counts microseconds; a float factor here
const double prog_TwoPi = 6.283185307179586;
const double prog_ZoomUnit = 0.02454369260617026;
const double prog_QuarterTurn = 1.5707963267948966;
const int prog_PngSideFile = 1;
const int prog_PngKeepExtras = 1;
const int prog_PngSlotSize = 409600;
const char prog_Build[] = "Linux/v0.7";
const float prog_Freq = 1.3f;

// The display opens first, so the window is up while the rest loads.
void prog_OpenFirst()
{
    video_Init(640, 300);
    dat_Init("ralvento.dat");
    MUSIC_init("ralvento.xm");
}

void prog_OpenLast() {}

int prog_OpenVideo(const char* path)
{
    return open(path, O_RDONLY);
}
