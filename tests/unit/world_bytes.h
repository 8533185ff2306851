// Builds BSP world files byte by byte for the scene tests and fuzz seeds.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

struct WorldBytes {
    std::vector<uint8_t> b;
    void u8(int v) { b.push_back((uint8_t)v); }
    void i32(int v)
    {
        for (int i = 0; i < 4; i++) u8((int)((uint32_t)v >> (8 * i)) & 0xFF);
    }
    void f32(float v)
    {
        int bits;
        memcpy(&bits, &v, 4);
        i32(bits);
    }
    // Eye, unused triple and the vertices (x, y, z each).
    void header(const std::vector<float>& xyz)
    {
        for (int i = 0; i < 6; i++) f32(0);
        i32((int)xyz.size() / 3);
        for (float v : xyz) f32(v);
    }
    // One polygon record after its flag: lightmap L, size, plane, corners (u, v, index).
    void polygon(int L, int w, int h, const float plane[4], const int corners[9])
    {
        u8(1);
        i32(L);
        i32(w);
        i32(h);
        for (int i = 0; i < 4; i++) f32(plane[i]);
        for (int i = 0; i < 9; i++) i32(corners[i]);
    }
    // Ends a node's polygons and gives its child flags.
    void children(bool front, bool back)
    {
        u8(0);
        u8(front);
        u8(back);
    }
};
