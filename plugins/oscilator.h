// Oscilator (keyword "oscilator"): a periodic or linear function of the
// show clock, or of its own " time=" input when that is positive. All six
// inputs are asked anew on every request. Both engine versions share the
// class and its functions; each has its own Plug (oscilator_plug.cpp), since
// they ask the inputs in another order and read the clock differently.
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

// Function f of the time t; any other number than 0 to 4 stops `self` with
// "unsupported function".
float osc_Function(PlugIn* self, int f, float t, float amp, float add, float freq, float phase);
