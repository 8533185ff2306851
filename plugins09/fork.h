// The switches of version 0.9: Fork (keyword "fork") answers an image request
// with the image of one of its " s1=" .. entries, Selector (keyword
// "selector") a value request with the value of one of its " v1=" .. entries.
// Which entry answers is chosen anew at every request, by the viewer's keys
// (plg_KeyMap) or by a time passing thresholds; both share these rules.
#pragma once

#include "morvek.h"

// The selection both switches share. type 0: inc/dec keys step the index;
// 1: one key per entry; 2: one key steps it; 3: the last entry whose
// threshold the time has passed. Space returns types 0 to 2 to entry 0.
struct Switch {
    PlugIn* time;
    int type;
    int num;       // entries, at least 2
    int current;   // the chosen entry, 0 at construction
    int first;     // inc (type 0) or key (type 2)
    int second;    // dec (type 0)
    int* k;        // type 1: the key of each entry; owned
    float* t;      // type 3: the threshold of each entry; owned

    // Reads the codes or thresholds of the type and prints the type's trace
    // line: `code` reads one key code; `fork` 1 adds the on flag to the line.
    void read(PlugIn* self, Script* s, int (*code)(PlugIn*, Script*, const char*), int fork);
    void select();   // one request's change of `current`
    ~Switch();
};

class Fork : public Stream {
public:
    PlugIn* in;         // read last and never asked: the on flag is always set
    PlugIn** streams;   // the s entries; owned table of the chain's plug-ins
    PlugIn* typeParam;
    int on;
    Switch sw;

    Fork(Script* s, PlugIn* next);
    using Stream::Plug;
    Gfx* Plug(int w, int h) override;
    ~Fork() override;
};

class Selector : public Value {
public:
    PlugIn** values;    // the v entries; an absent one is a Layer
    PlugIn* typeParam;
    Switch sw;

    Selector(Script* s, PlugIn* next);
    using Value::Plug;
    float Plug() override;
    ~Selector() override;
};
