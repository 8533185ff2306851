// Path (keyword "path") of version 0.9: a spline through a list of numbers,
// cubic open or closed, or linear held at its ends or looping, evaluated at
// the time its " time=" input gives, then scaled and moved: value x scale + org.
#pragma once

#include "morvek.h"
#include "spline.h"

class Path : public Value {
public:
    PlugIn* time;
    PlugIn* org;
    PlugIn* scale;
    int type;        // 0 open cubic, 1 closed cubic, 2 linear clamped, 3 linear looping
    int num;         // control points
    Spline* spline;  // owned

    Path(Script* s, PlugIn* next);
    using Value::Plug;
    float Plug() override;
    ~Path() override;
};
