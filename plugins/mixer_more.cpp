// Mixer operations of version 0.7 beyond 0..12 and 21: there are none.
#include "mixer.h"

Gfx* Mixer::more(int, int, int)
{
    Error("unknown operation request");
}
