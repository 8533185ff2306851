// Path (keyword "path"): a cubic spline through a list of numbers, open or
// closed, evaluated at the time its " time=" input gives, then scaled and
// moved: org + value x scale.
#pragma once

#include "morvek.h"
#include "spline.h"

class Path : public Value {
public:
    PlugIn* time;
    PlugIn* org;
    PlugIn* scale;
    int type;        // 0 open, 1 closed; asked once, at construction
    int num;         // control points
    Spline* spline;  // owned

    Path(Script* s, PlugIn* next);
    using Value::Plug;
    float Plug() override;
    ~Path() override;
};
