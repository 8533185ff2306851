// Oscilator: its parameters and its functions, with the float and double
// steps of the original arithmetic kept exactly (the sine's argument is
// formed in double with the program's own 2 pi, its result stored as a float).
#include "oscilator.h"

#include <cmath>

#include "convert.h"
#include "program.h"

Oscilator::Oscilator(Script* s, PlugIn* next) : Value(s, next)
{
    plg_Trace(s);
    plg_Printf("\n");
    fce = s->plg_Parse(" fce=", 1);
    amp = s->plg_Parse(" amp=", 1);
    add = s->plg_Parse(" add=", 0);
    freq = s->plg_Parse(" freq=", 1);
    phase = s->plg_Parse(" phase=", 0);
    time = s->plg_Parse(" time=", 0);
}

float osc_Function(PlugIn* self, int f, float t, float amp, float add, float freq, float phase)
{
    switch (f) {
    case 0: {
        int n = plg_Int(t * freq);
        return amp * freq * (t - (float)n / freq) + phase;
    }
    case 1:
        return (float)(amp * std::sin((double)t * prog_TwoPi * freq + phase) + add);
    case 2:
        return std::sin((double)t * prog_TwoPi * freq + phase) > 0 ? add + amp : add - amp;
    case 3:
        return t > amp ? 1.0f : 0.0f;
    case 4:
        return t * freq + phase;
    default:
        self->Error("unsupported function");
    }
}
