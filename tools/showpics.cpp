// showpics DIR: writes the pictures of the Ralvento show into DIR as 8-bit
// grey PNG files. Every picture is computed from a formula, so the same
// tool always writes the same bytes.
//
//   title.png    640x300  the title: "MORVEK" in block letters over a glow
//   sky.png      320x150  the landscape part's sky: dark above, clouds
//                         and a glow towards the horizon in the middle row
//   part1.png .. part7.png 256x256  one picture per part, each its own pattern
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common.h"
#include "picture.h"
#include "png.h"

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
    Picture p(640, 300);
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++) {
            double dx = (x - 320) / 320.0, dy = (y - 150) / 150.0;
            p.at(x, y) = clamp8(90 * exp(-2.5 * (dx * dx + dy * dy)) + 10 * ((x / 16 + y / 16) & 1));
        }
    int cell = 12;
    int width = 6 * 6 * cell - cell;
    draw_Text(p, "MORVEK", (p.w - width) / 2, 70, cell, 240);
    return p;
}

// The voxel landscape's horizon lies near the middle row; the ground covers
// what is below it.
static Picture sky()
{
    Picture p(320, 150);
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++) {
            double near = std::min(1.0, y / 75.0);   // 0 at the top, 1 from the horizon down
            double cloud = sin(x / 23.0 + 2 * sin(y / 7.0)) * sin(y / 5.0 + x / 41.0);
            p.at(x, y) = clamp8(25 + 150 * near * near + 30 * near * (cloud > 0.3 ? cloud : 0));
        }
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
    Picture k = sky();
    tool_WritePng(dir + "/sky.png", k.w, k.h, 0, k.px.data());
    for (int n = 1; n <= 7; n++) {
        Picture p = part(n);
        tool_WritePng(dir + "/part" + std::to_string(n) + ".png", p.w, p.h, 0, p.px.data());
    }
    return 0;
}
