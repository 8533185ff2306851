// Oscilator (keyword "oscilator"): a periodic or linear function of the
// show clock, or of its own " time=" input when that is positive. All six
// inputs are asked anew on every request.
#pragma once

#include "morvek.h"

class Oscilator : public Value {
public:
    PlugIn* fce;     // function number: 0 saw, 1 sine, 2 square, 3 step, 4 linear
    PlugIn* amp;
    PlugIn* add;
    PlugIn* freq;
    PlugIn* phase;
    PlugIn* time;    // a positive answer replaces the show clock

    Oscilator(Script* s, PlugIn* next);
    using Value::Plug;
    float Plug() override;
};
