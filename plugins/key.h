// KeyB (keyword "key"): a number stepped up and down by held keys and kept
// within [min, max]. The keys are read from plg_KeyMap, which version 0.7
// never sets, so there it answers its start value clamped.
#pragma once

#include "morvek.h"

class KeyB : public Value {
public:
    PlugIn* max;
    PlugIn* min;
    PlugIn* start;
    PlugIn* step;
    float value;   // the current number, kept between requests
    int inc;       // key code that steps up, -1 for none
    int dec;       // key code that steps down, -1 for none

    KeyB(Script* s, PlugIn* next);
    using Value::Plug;
    float Plug() override;
};
