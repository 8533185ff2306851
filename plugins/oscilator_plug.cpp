// Oscilator::Plug of version 0.7: the function number is asked last, and the
// show clock is read in float (clock ticks since the phase began, times the
// speed, then the program's clock factor).
#include "convert.h"
#include "oscilator.h"
#include "program.h"

static float show_Time()
{
    float ticks = ((float)plg_Clock() - plg_Time) * plg_Freq;
    return (float)(ticks * prog_ClockFactor);
}

float Oscilator::Plug()
{
    float a = plg_Value(amp);
    float ad = plg_Value(add);
    float tm = plg_Value(time);
    float fr = plg_Value(freq);
    float ph = plg_Value(phase);
    float t = tm > 0 ? tm : show_Time();
    return osc_Function(this, plg_Int(plg_Value(fce)), t, a, ad, fr, ph);
}
