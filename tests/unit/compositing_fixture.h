// Helpers for the compositing plug-in tests: a section compiled in a temp
// directory, images filled by formula, and probe inputs that log the order
// in which a plug-in asks them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "script_fixture.h"

class Compositing : public ScriptDir {
protected:
    // Compiles "s\n<lines>}\n" and builds the plug-in labelled `label`.
    template <class T>
    T* build(const std::string& lines, const char* label)
    {
        compile("s\n" + lines + "}\n", "s");
        T* p = dynamic_cast<T*>(chain->plg_Get(label));
        EXPECT_NE(p, nullptr) << label;
        return p;
    }
};

// Pixels (x, y) of the image that `p` returns at w x h set to f(x, y).
inline Gfx* fill(PlugIn* p, int w, int h, const std::function<int(int, int)>& f)
{
    Gfx* g = plg_Stream(p, w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) g->pixels[y * w + x] = (unsigned char)f(x, y);
    return g;
}

inline std::vector<unsigned char> pixels(const Gfx* g)
{
    return std::vector<unsigned char>(g->pixels, g->pixels + (size_t)g->width * g->height);
}

// A reproducible pseudo-random byte for pixel (x, y) of picture `seed`.
inline int noise(int seed, int x, int y)
{
    unsigned v = (unsigned)x * 73856093u ^ (unsigned)y * 19349663u ^ (unsigned)seed * 83492791u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    return (int)((v ^ (v >> 15)) & 255);
}

// Stream and value inputs that write their name into a shared log when asked.
inline std::string request_log;

class ProbeStream : public Stream {
public:
    std::string name;
    Layer layer{nullptr};
    ProbeStream(const std::string& name) : Stream(nullptr), name(name) {}
    using Stream::Plug;
    Gfx* Plug(int w, int h) override
    {
        request_log += name + " ";
        return plg_Stream(&layer, w, h);
    }
};

class ProbeValue : public Value {
public:
    std::string name;
    float v;
    ProbeValue(const std::string& name, float v) : Value(nullptr), name(name), v(v) {}
    using Value::Plug;
    float Plug() override
    {
        request_log += name + " ";
        return v;
    }
};
