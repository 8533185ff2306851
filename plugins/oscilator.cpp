// Oscilator: saw, sine, square, step or linear function of time, with the
// float and double steps of the original arithmetic kept exactly (the show
// time is a float; the sine's argument is formed in double).
#include "oscilator.h"

#include <cmath>

#include "convert.h"
#include "program.h"

Oscilator::Oscilator(Script* s, PlugIn* next) : Value(s, next)
{
    plg_Printf(" -> %s:%s(%s) ", s->label, s->type, s->params);
    plg_Printf("\n");
    fce = s->plg_Parse(" fce=", 1);
    amp = s->plg_Parse(" amp=", 1);
    add = s->plg_Parse(" add=", 0);
    freq = s->plg_Parse(" freq=", 1);
    phase = s->plg_Parse(" phase=", 0);
    time = s->plg_Parse(" time=", 0);
}

// The show time as this plug-in computes it: clock ticks since the phase
// began, times the speed, in float; then the program's clock factor.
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
    int f = plg_Int(plg_Value(fce));
    switch (f) {
    case 0: {
        int n = plg_Int(t * fr);
        return a * fr * (t - (float)n / fr) + ph;
    }
    case 1:
        return (float)(a * std::sin((double)t * prog_TwoPi * fr + ph) + ad);
    case 2:
        return std::sin((double)t * prog_TwoPi * fr + ph) > 0 ? ad + a : ad - a;
    case 3:
        return t > a ? 1.0f : 0.0f;
    case 4:
        return t * fr + ph;
    default:
        Error("unsupported function");
    }
}
