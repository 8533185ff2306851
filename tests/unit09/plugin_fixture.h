// Stand-in inputs for the version 0.9 plug-in tests: a stream whose image
// is drawn by a function of (x, y) on every request, and a value that
// answers a list of numbers in turn, counting how often it was asked.
#pragma once

#include <cstring>
#include <functional>
#include <vector>

#include "gfx.h"
#include "morvek.h"
#include "plugin.h"

struct Drawn : Stream {
    std::function<int(int x, int y)> draw;
    std::function<void(int w, int h)> onRequest;   // runs before drawing
    Gfx* img = nullptr;
    explicit Drawn(std::function<int(int, int)> f) : Stream((PlugIn*)nullptr), draw(std::move(f)) {}
    using Stream::Plug;
    Gfx* Plug(int w, int h) override
    {
        if (onRequest) onRequest(w, h);
        if (img && (img->width != w || img->height != h)) {
            gfx_Done(img);
            img = nullptr;
        }
        if (!img) img = gfx_Init(w, h);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) img->pixels[y * w + x] = (unsigned char)draw(x, y);
        return img;
    }
    ~Drawn() override
    {
        if (img) gfx_Done(img);
    }
};

struct Answers : Value {
    std::vector<float> list;
    size_t asked = 0;
    explicit Answers(std::vector<float> l) : Value((PlugIn*)nullptr), list(std::move(l)) {}
    using Value::Plug;
    float Plug() override { return list[asked++ % list.size()]; }
};

inline void press(const std::vector<int>& keys)
{
    memset(plg_KeyMap, 0, sizeof plg_KeyMap);
    for (int k : keys) plg_KeyMap[k] = 1;
}
