// Builds BSP world files byte by byte, and one-level grey lightmaps, for
// the scene tests.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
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

inline void put_Be(std::string& s, uint32_t v)
{
    for (int i = 3; i >= 0; i--) s += char(v >> (8 * i));
}

// A grey PNG of one level.
inline std::string grey_Png(int w, int h, int level)
{
    std::string raw;
    for (int y = 0; y < h; y++) raw += '\0' + std::string(w, (char)level);
    uLongf n = compressBound(raw.size());
    std::string z(n, '\0');
    compress((Bytef*)z.data(), &n, (const Bytef*)raw.data(), raw.size());
    z.resize(n);
    std::string png = "\x89PNG\r\n\x1a\n";
    auto chunk = [&](const char* type, const std::string& body) {
        put_Be(png, (uint32_t)body.size());
        std::string typed = type + body;
        png += typed;
        put_Be(png, (uint32_t)crc32(0, (const Bytef*)typed.data(), (uInt)typed.size()));
    };
    std::string head;
    put_Be(head, w);
    put_Be(head, h);
    head += std::string("\x08\x00\x00\x00\x00", 5);
    chunk("IHDR", head);
    chunk("IDAT", z);
    chunk("IEND", "");
    return png;
}
