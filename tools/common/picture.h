// An 8-bit picture the show-data tools compute pixel by pixel, and the
// clamp they paint through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Picture {
    int w, h;
    std::vector<uint8_t> px;
    Picture(int w, int h) : w(w), h(h), px((size_t)w * h) {}
    uint8_t& at(int x, int y) { return px[(size_t)y * w + x]; }
};

inline uint8_t clamp8(double v)
{
    return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
}
