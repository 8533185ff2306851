// Show clock and shade: the globals that the driver writes and the plug-ins
// read, and the one place where the engine reads the processor clock.
#include "morvek.h"
#include "program.h"

float plg_Time = 0;
float plg_Freq = 0;
int plg_Shade = 0;
unsigned char plg_KeyMap[256] = {};

clock_t (*plg_Clock)() = clock;

double plg_ShowTime()
{
    return (plg_Clock() - plg_Time) * plg_Freq * prog_ClockFactor;
}
