// showpics DIR: writes the pictures of the Ralvento show into DIR as 8-bit
// grey PNG files. Every picture is computed from a formula, so the same
// tool always writes the same bytes.
//
//   title.png    320x240  the title: "MORVEK" in block letters over a glow
//   part1.png .. part7.png 256x256  one picture per part, each its own pattern
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common.h"
#include "png.h"

struct Picture {
    int w, h;
    std::vector<uint8_t> px;
    Picture(int w, int h) : w(w), h(h), px((size_t)w * h) {}
    uint8_t& at(int x, int y) { return px[(size_t)y * w + x]; }
};

static uint8_t clamp8(double v)
{
    return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
}

// 5x7 block letters for the few words the title needs.
static const char* glyph(char c)
{
    switch (c) {
    case 'M': return "10001110111010110001100011000110001";
    case 'O': return "01110100011000110001100011000101110";
    case 'R': return "11110100011000111110101001001010001";
    case 'V': return "10001100011000110001100010101000100";
    case 'E': return "11111100001000011110100001000011111";
    case 'K': return "10001100101010011000101001001010001";
    default: return "00000000000000000000000000000000000";
    }
}

static void draw_Text(Picture& p, const char* text, int x0, int y0, int cell, uint8_t level)
{
    for (int i = 0; text[i]; i++) {
        const char* g = glyph(text[i]);
        for (int gy = 0; gy < 7; gy++)
            for (int gx = 0; gx < 5; gx++) {
                if (g[gy * 5 + gx] != '1') continue;
                for (int y = 0; y < cell - 1; y++)
                    for (int x = 0; x < cell - 1; x++) {
                        int px = x0 + (i * 6 + gx) * cell + x, py = y0 + gy * cell + y;
                        if (px >= 0 && py >= 0 && px < p.w && py < p.h) p.at(px, py) = level;
                    }
            }
    }
}

static Picture title()
{
    Picture p(320, 240);
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++) {
            double dx = (x - 160) / 160.0, dy = (y - 120) / 120.0;
            p.at(x, y) = clamp8(90 * exp(-2.5 * (dx * dx + dy * dy)) + 10 * ((x / 8 + y / 8) & 1));
        }
    int cell = 8;
    int width = 6 * 6 * cell - cell;
    draw_Text(p, "MORVEK", (320 - width) / 2, 92, cell, 240);
    return p;
}

// Seven parts, seven patterns, each with its own mean grey so a glance (or a
// test) tells them apart.
static Picture part(int n)
{
    Picture p(256, 256);
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) {
            double u = x / 256.0, v = y / 256.0, r = hypot(u - 0.5, v - 0.5);
            double val;
            switch (n) {
            case 1: val = 128 + 100 * sin(r * 40); break;                                   // rings
            case 2: val = ((x / 32 + y / 32) & 1) ? 200 : 60; break;                        // checkers
            case 3: val = 128 + 110 * sin(u * 25 + 6 * sin(v * 9)); break;                  // wavy bars
            case 4: val = 255 * fmod(atan2(v - 0.5, u - 0.5) / (2 * M_PI) + 1 + r * 2, 1.0); break;   // spiral
            case 5: val = 128 + 60 * sin(u * 17) * cos(v * 13) + 60 * sin((u + v) * 23); break;   // plasma
            case 6: val = 255 - 255 * r * 1.6; break;                                       // glow
            default: val = (x ^ y) & 0xFF; break;                                           // xor
            }
            p.at(x, y) = clamp8(val);
        }
    return p;
}

int main(int argc, char** argv)
{
    if (argc != 2) tool_Fail("usage: showpics DIR");
    std::string dir = argv[1];
    Picture t = title();
    tool_WritePng(dir + "/title.png", t.w, t.h, 0, t.px.data());
    for (int n = 1; n <= 7; n++) {
        Picture p = part(n);
        tool_WritePng(dir + "/part" + std::to_string(n) + ".png", p.w, p.h, 0, p.px.data());
    }
    return 0;
}
