// Oscilator::Plug of version 0.9: the function number is asked first, and
// the show clock is read in double (milliseconds since the scene began, times
// the scene's speed) and stored as a float. A time= that is not a number is
// taken as it is, as only an answer of 0 or less selects the clock.
#include "convert.h"
#include "oscilator.h"

float Oscilator::Plug()
{
    int f = plg_Int(plg_Value(fce));
    float a = plg_Value(amp);
    float ad = plg_Value(add);
    float tm = plg_Value(time);
    float fr = plg_Value(freq);
    float ph = plg_Value(phase);
    float t = tm <= 0 ? (float)plg_ShowTime() : tm;
    return osc_Function(this, f, t, a, ad, fr, ph);
}
