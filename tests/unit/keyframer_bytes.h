// Builds keyframer files byte by byte for the camera and scene tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct KeyBytes {
    std::vector<uint8_t> b;
    void u8(int v) { b.push_back((uint8_t)v); }
    void u16(int v)
    {
        u8(v & 0xFF);
        u8(v >> 8 & 0xFF);
    }
    void f32(float v)
    {
        uint32_t bits;
        memcpy(&bits, &v, 4);
        for (int i = 0; i < 4; i++) u8(bits >> (8 * i) & 0xFF);
    }
    void header(int first, int last, int tracks)
    {
        u16(first);
        u16(last);
        u16(tracks);
    }
    void track(const std::string& name)
    {
        u16(0);
        u8((int)name.size());
        b.insert(b.end(), name.begin(), name.end());
    }
    // A key at p with time t; control points o (outgoing) and i (incoming); segment end e.
    void bezier(const float p[3], float t, const float o[3], const float i[3], float e)
    {
        u8(1);
        for (int k = 0; k < 3; k++) f32(p[k]);
        f32(t);
        for (int k = 0; k < 3; k++) f32(o[k]);
        for (int k = 0; k < 3; k++) f32(i[k]);
        f32(e);
    }
    void key(float x, float y, float z, float t, float e)
    {
        const float p[3] = {x, y, z};
        bezier(p, t, p, p, e);
    }
    void end() { u8(0); }
};
