// Plazma (keyword "plazma"): three moving windows of a plasma table averaged
// into the image of " in="; " xr=" .. " yb=" place the windows, -1 to 1 over
// the image, and " b=" sets the brightness.
#pragma once

#include "morvek.h"

class Plazma : public Stream {
public:
    PlugIn* in;
    PlugIn *xr, *yr, *xg, *yg, *xb, *yb;
    PlugIn *r, *g, *b;
    PlugIn* type;
    unsigned char* table;   // plasma table for table_w by table_h requests; null before the first
    int table_w, table_h;

    Plazma(Script* s, PlugIn* next);
    using Stream::Plug;
    Gfx* Plug(int w, int h) override;
    ~Plazma() override;
};
