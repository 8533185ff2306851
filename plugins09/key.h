// Key (keyword "key"): a number stepped up and down by key presses and kept
// within [min, max]; Space sets it back to its start. The driver pulses a
// key's entry of plg_KeyMap for one frame per press, so a press moves the
// number by one step however long the key is held.
#pragma once

#include "morvek.h"

class Key : public Value {
public:
    PlugIn* max;
    PlugIn* min;
    PlugIn* start;
    PlugIn* step;
    float value;   // the current number, kept between requests
    int inc;       // key code that steps up, 0 to 255
    int dec;       // key code that steps down

    Key(Script* s, PlugIn* next);
    using Value::Plug;
    float Plug() override;
};

// A key code parameter read as "key" reads it: 'c gives the character's byte
// code; any other word is read again as a value, asked once and truncated.
// A code outside 0 to 255 stops `self` with "scan code out of range".
int key_Code(PlugIn* self, Script* s, const char* key);
