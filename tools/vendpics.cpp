// vendpics DIR: writes the pictures, palettes and sprite-animation
// descriptions of the Vendriluk show into DIR, the folder the program starts
// in: "01/" (intro textures, title picture, their palettes), one folder per
// scene ("02" ... "17") and "anim/" (descriptions for aniwrite). Pictures are
// 8-bit one-channel PNGs of palette indices; every picture, palette and
// sprite path is computed from a formula, so the same tool writes the same
// bytes every time.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common.h"
#include "picture.h"
#include "png.h"

// A picture whose every pixel is f(x, y), clamped to 0..255.
static Picture paint(int w, int h, const std::function<double(int, int)>& f)
{
    Picture p(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) p.at(x, y) = clamp8(f(x, y));
    return p;
}

static void save(const std::string& path, const Picture& p)
{
    tool_WritePng(path, p.w, p.h, 0, p.px.data());
}

// ---- palettes: 256 entries of 6-bit red, green, blue, as linear ramps
// between stops; indices before the first stop take the first colour.

struct Stop {
    int index, r, g, b;
};

static void save_Palette(const std::string& path, const std::vector<Stop>& stops)
{
    std::vector<uint8_t> pal(768);
    for (int i = 0; i < 256; i++) {
        size_t k = 0;
        while (k + 1 < stops.size() && stops[k + 1].index <= i) k++;
        const Stop& a = stops[k];
        const Stop& b = k + 1 < stops.size() ? stops[k + 1] : stops[k];
        double f = b.index > a.index ? (double)(i - a.index) / (b.index - a.index) : 0;
        f = f < 0 ? 0 : f > 1 ? 1 : f;
        pal[3 * i + 0] = (uint8_t)lround(a.r + (b.r - a.r) * f);
        pal[3 * i + 1] = (uint8_t)lround(a.g + (b.g - a.g) * f);
        pal[3 * i + 2] = (uint8_t)lround(a.b + (b.b - a.b) * f);
    }
    tool_WriteFile(path, pal);
}

// ---- block letters (5 by 7) for the title and end pictures

static const char* glyph(char c)
{
    switch (c) {
    case 'V': return "10001100011000110001100010101000100";
    case 'E': return "11111100001000011110100001000011111";
    case 'N': return "10001110011010110101100111000110001";
    case 'D': return "11110100011000110001100011000111110";
    case 'R': return "11110100011000111110101001001010001";
    case 'I': return "01110001000010000100001000010001110";
    case 'L': return "10000100001000010000100001000011111";
    case 'U': return "10001100011000110001100011000101110";
    case 'K': return "10001100101010011000101001001010001";
    case 'M': return "10001110111010110101100011000110001";
    case 'O': return "01110100011000110001100011000101110";
    case 'T': return "11111001000010000100001000010000100";
    case 'H': return "10001100011000111111100011000110001";
    default: return "00000000000000000000000000000000000";
    }
}

// Draws `text` centred on row y0, each glyph dot a cell x cell square of
// `ink` with a one-pixel gap.
static void draw_Text(Picture& p, const std::string& text, int y0, int cell, uint8_t ink)
{
    int x0 = (p.w - ((int)text.size() * 6 - 1) * cell) / 2;
    for (size_t i = 0; i < text.size(); i++) {
        const char* g = glyph(text[i]);
        for (int gy = 0; gy < 7; gy++)
            for (int gx = 0; gx < 5; gx++) {
                if (g[gy * 5 + gx] != '1') continue;
                for (int y = 0; y < cell - 1; y++)
                    for (int x = 0; x < cell - 1; x++) {
                        int px = x0 + ((int)i * 6 + gx) * cell + x, py = y0 + gy * cell + y;
                        if (px >= 0 && py >= 0 && px < p.w && py < p.h) p.at(px, py) = ink;
                    }
            }
    }
}

// ---- patterns

static double ring_Dist(int x, int y, double cx, double cy)
{
    return std::hypot(x - cx, y - cy);
}

// Soft clouds: a sum of a few sines at unrelated frequencies.
static double clouds(int x, int y)
{
    return sin(x / 23.0 + 2 * sin(y / 17.0)) + sin(y / 11.0 + x / 37.0) + 0.5 * sin((x + 2 * y) / 7.0);
}

// A picture that repeats across its width and height: every sine completes
// whole periods, so a rotation by Shift shows no seam.
static Picture tiled_Plasma(int w, int h, int a, int b, int c, double lo, double hi)
{
    const double tx = 2 * M_PI / w, ty = 2 * M_PI / h;
    return paint(w, h, [=](int x, int y) {
        double v = sin(a * x * tx) + sin(b * y * ty + 2 * sin(x * tx)) + sin((c * x * tx + c * y * ty));
        return lo + (hi - lo) * (v + 3) / 6;
    });
}

// ---- the start-up files: intro textures and palette, title picture

static void write_Intro(const std::string& dir)
{
    save(dir + "/tb.png", paint(256, 256, [](int x, int y) {   // floor tiles with mortar
        bool mortar = (x & 63) < 4 || (y & 63) < 4;
        return mortar ? 70 : 170 + 40 * sin(x / 9.0) * sin(y / 13.0) + 20 * (((x >> 6) + (y >> 6)) & 1);
    }));
    save(dir + "/tf.png", paint(256, 256, [](int x, int y) {   // ring: bright bands around it
        return 150 + 100 * pow(fabs(sin(x * M_PI / 32)), 0.5) * (0.7 + 0.3 * cos(y * M_PI / 64));
    }));
    save(dir + "/tm.png", paint(256, 256, [](int x, int y) {   // moons: craters on a pale ground
        double v = 215 + 20 * clouds(x, y) / 2.5;
        for (int k = 0; k < 9; k++) {
            double cx = 30 + (k * 97) % 200, cy = 25 + (k * 61) % 210, r = 10 + (k * 7) % 18;
            double d = ring_Dist(x, y, cx, cy);
            if (d < r) v -= 70 * (1 - d / r);
        }
        return v;
    }));
    // Texels are darkened by subtraction, so the palette rises from black.
    save_Palette(dir + "/lepo1.pal", {{0, 0, 0, 0}, {90, 10, 4, 24}, {170, 40, 22, 30}, {230, 62, 48, 30}, {255, 63, 63, 58}});

    Picture title = paint(640, 480, [](int x, int y) {
        double dx = (x - 320) / 320.0, dy = (y - 240) / 240.0;
        return 70 * exp(-2.2 * (dx * dx + dy * dy)) + 18 + 8 * sin(y / 3.0);
    });
    draw_Text(title, "VENDRILUK", 200, 11, 250);
    save(dir + "/vendril.png", title);
    // The wipe darkens by subtracting from indices: a palette that rises
    // from black makes that a soft edge.
    save_Palette(dir + "/vendril.pal", {{0, 0, 0, 0}, {60, 4, 8, 22}, {140, 20, 30, 52}, {220, 50, 56, 63}, {255, 63, 63, 63}});
}

// The end picture and its palette, in the last scene's folder.
static void write_End(const std::string& dir)
{
    Picture end = paint(640, 480, [](int x, int y) {
        return 40 + 30 * sin(ring_Dist(x, y, 320, 240) / 14.0) * exp(-ring_Dist(x, y, 320, 240) / 300);
    });
    draw_Text(end, "THE END", 150, 14, 245);
    draw_Text(end, "MORVEK", 300, 6, 200);
    save(dir + "/titbkg.png", end);
    save_Palette(dir + "/my.pal", {{0, 0, 0, 0}, {80, 18, 6, 4}, {180, 52, 30, 10}, {255, 63, 60, 44}});
}

// ---- the scenes' pictures and palettes

static void write_Scenes(const std::string& out)
{
    // 02: a feedback tunnel. Walls of tiles (a quarter of the screen, which
    // the mirror repeats), a flat picture to darken by, a cold palette.
    save(out + "/02/tiles.png", paint(160, 120, [](int x, int y) {
        bool seam = x % 40 < 2 || y % 30 < 2;
        return seam ? 40 : 90 + 50 * sin(x * M_PI / 40) * sin(y * M_PI / 30);
    }));
    save(out + "/02/flat.png", paint(320, 240, [](int, int) { return 255; }));
    save_Palette(out + "/02/scene02.pal", {{0, 0, 0, 0}, {60, 0, 4, 20}, {140, 4, 24, 50}, {210, 30, 56, 63}, {255, 63, 63, 63}});

    // 03: sky over sea, rotated in two bands; dusk palette.
    save(out + "/03/clouds.png", paint(320, 240, [](int x, int y) {
        const double tx = 2 * M_PI / 320;
        if (y < 120) return 60 + 40 * y / 120.0 + 35 * (sin(3 * x * tx + y / 9.0) + sin(5 * x * tx - y / 13.0));
        return 150 + 40 * sin(8 * x * tx + 2 * sin(y / 3.0)) * (y - 120) / 120.0;
    }));
    save_Palette(out + "/03/scene03.pal", {{0, 2, 0, 8}, {100, 30, 10, 30}, {150, 12, 20, 40}, {200, 20, 40, 50}, {230, 63, 50, 20}, {255, 63, 63, 50}});

    // 06: two pictures blended back and forth; a lens inverts what it covers.
    save(out + "/06/rings.png", paint(320, 240, [](int x, int y) { return 128 + 110 * sin(ring_Dist(x, y, 160, 120) / 6.0); }));
    save(out + "/06/weave.png", paint(320, 240, [](int x, int y) {
        return 128 + 60 * sin(x / 8.0) * cos(y / 8.0) + 60 * (((x / 40) + (y / 40)) & 1 ? 1 : -1);
    }));
    save_Palette(out + "/06/scene06.pal", {{0, 0, 10, 0}, {64, 10, 40, 10}, {128, 60, 60, 20}, {192, 63, 20, 30}, {255, 20, 0, 40}});

    // 07: two plasmas that repeat across the picture, multiplied.
    save(out + "/07/plasa.png", tiled_Plasma(320, 240, 3, 2, 4, 120, 255));
    save(out + "/07/plasb.png", tiled_Plasma(320, 240, 2, 3, 5, 120, 255));
    save_Palette(out + "/07/scene07.pal", {{0, 0, 0, 0}, {60, 40, 0, 20}, {100, 63, 20, 0}, {150, 63, 63, 10}, {200, 10, 50, 63}, {255, 63, 63, 63}});

    // 08: four looks stepped by the viewer.
    save(out + "/08/star.png", paint(160, 120, [](int x, int y) {
        double a = atan2(y - 120.0, x - 160.0), r = ring_Dist(x, y, 160, 120);
        return 128 + 100 * sin(a * 12 + r / 8.0);
    }));
    save(out + "/08/bars.png", tiled_Plasma(320, 240, 6, 1, 2, 20, 250));
    save(out + "/08/checks.png", paint(320, 240, [](int x, int y) { return ((x / 20) ^ (y / 20)) & 1 ? 220 : 60 + y / 4; }));
    save_Palette(out + "/08/scene08.pal", {{0, 0, 0, 10}, {80, 0, 30, 40}, {160, 50, 63, 30}, {255, 63, 30, 60}});

    // 09: stone relief lit by a wandering light.
    save(out + "/09/stone.png", paint(320, 240, [](int x, int y) { return 170 + 25 * clouds(x, y) / 2.5 + 30 * (((x / 32) + (y / 24)) & 1); }));
    save(out + "/09/height.png", paint(320, 240, [](int x, int y) {
        bool joint = (x % 32) < 3 || (y % 24) < 3;
        return joint ? 20 : 140 + 30 * sin(x / 5.0) * sin(y / 7.0);
    }));
    // The light: a soft spot that fades into the ambient level at its edges,
    // so the square it is pasted as does not show.
    save(out + "/09/ambient.png", paint(320, 240, [](int, int) { return 70; }));
    save(out + "/09/blob.png", paint(160, 160, [](int x, int y) {
        return std::max(70.0, 255 * exp(-pow(ring_Dist(x, y, 79.5, 79.5) / 50, 2)));
    }));
    save_Palette(out + "/09/scene09.pal", {{0, 0, 0, 0}, {80, 20, 8, 2}, {160, 50, 30, 10}, {220, 63, 52, 30}, {255, 63, 63, 55}});

    // 10: sprites leaving trails that fade out.
    save(out + "/10/flat.png", paint(320, 240, [](int, int) { return 255; }));
    save_Palette(out + "/10/scene10.pal", {{0, 0, 0, 0}, {100, 30, 0, 20}, {180, 63, 20, 30}, {230, 63, 50, 30}, {255, 63, 63, 63}});

    // 11: a mirrored sea in turns, a gem travelling over it.
    save(out + "/11/waves.png", tiled_Plasma(256, 256, 4, 3, 2, 40, 230));
    save(out + "/11/gem.png", paint(64, 64, [](int x, int y) {   // a jewel in a bevelled frame
        if (x < 4 || y < 4) return 230.0;
        if (x > 59 || y > 59) return 120.0;
        double d = fabs(x - 31.5) + fabs(y - 31.5);
        return d < 26 ? 255 - 3 * d : 70.0;
    }));
    save_Palette(out + "/11/scene11.pal", {{0, 0, 5, 10}, {100, 0, 30, 40}, {200, 20, 60, 63}, {230, 63, 63, 20}, {255, 63, 40, 63}});

    // 13: a city of lights under a lens.
    save(out + "/13/city.png", paint(320, 240, [](int x, int y) {
        int col = x / 16, height = 60 + (col * 37 % 100);
        if (y < 240 - height) return 20 + y / 6.0;
        bool window = (x % 16) > 3 && (x % 16) < 12 && (y % 10) < 5 && ((col * 7 + y / 10) % 3);
        return window ? 230.0 : 90.0;
    }));
    save_Palette(out + "/13/scene13.pal", {{0, 0, 0, 6}, {60, 6, 6, 24}, {120, 16, 16, 30}, {200, 63, 40, 10}, {255, 63, 63, 40}});

    // 14: a picture in blocks whose size the viewer steers.
    save(out + "/14/pic.png", paint(320, 240, [](int x, int y) {
        return 128 + 60 * sin(ring_Dist(x, y, 100, 80) / 9.0) + 60 * cos(ring_Dist(x, y, 240, 170) / 13.0);
    }));
    save_Palette(out + "/14/scene14.pal", {{0, 10, 0, 0}, {64, 63, 10, 0}, {128, 63, 63, 0}, {192, 0, 40, 63}, {255, 50, 0, 63}});

    // 17: the name again, waving, with stars.
    Picture logo = tiled_Plasma(320, 240, 2, 2, 1, 10, 80);
    draw_Text(logo, "VENDRILUK", 96, 6, 240);
    save(out + "/17/logo.png", logo);
    save_Palette(out + "/17/scene17.pal", {{0, 0, 0, 0}, {90, 10, 0, 30}, {160, 40, 10, 50}, {240, 63, 55, 63}, {255, 63, 63, 63}});
}

// ---- sprite animations: each description lists sprites and, per track,
// one "key X Y ANGLE HIDE" line per key (X, Y the left and top of the
// sprite's square, which is 1.5 times its larger side).

struct Anim {
    std::ofstream out;
    explicit Anim(const std::string& path, int keys) : out(path)
    {
        if (!out) tool_Fail("cannot write '%s'", path.c_str());
        out << "keys " << keys << "\n";
    }
    void sprite(const std::string& line) { out << "sprite " << line << "\n"; }
    void track(const std::string& name) { out << "track " << name << "\n"; }
    // A key whose sprite square of side d is centred on (cx, cy).
    void key(double cx, double cy, int d, double angle, int hide)
    {
        char line[96];
        snprintf(line, sizeof line, "key %.2f %.2f %.2f %d\n", cx - d / 2.0, cy - d / 2.0, angle, hide);
        out << line;
    }
};

static const double kTurn = 2 * M_PI;

// Six orbs and halos circling the middle, the circle breathing in and out.
static void anim_Orbs(const std::string& path)
{
    const int keys = 8, n = 6, d = 19;   // radius 6: a 13-pixel picture in a 19-pixel square
    Anim a(path, keys);
    a.sprite("orb disc 6 250");
    a.sprite("halo ring 6 2 190");
    for (int i = 0; i < n; i++) {
        a.track(i % 2 ? "halo" : "orb");
        for (int k = 0; k < keys; k++) {
            double phi = kTurn * (i / (double)n + k / (double)keys), r = 30 + 14 * (k & 1);
            a.key(160 + r * cos(phi), 120 + r * sin(phi), d, 0, 0);
        }
    }
}

// Four arrows chasing each other along a figure of eight, swinging as they
// go, and four rings that blink in turn at the corners.
static void anim_Dance(const std::string& path)
{
    const int keys = 16;
    Anim a(path, keys);
    a.sprite("arrow arrow 24 14 240");
    a.sprite("ring ring 10 3 225");
    for (int i = 0; i < 4; i++) {
        a.track("arrow");
        for (int k = 0; k < keys; k++) {
            double phi = kTurn * (k + 2 * i) / keys;
            a.key(160 + 110 * sin(phi), 120 + 60 * sin(2 * phi), 36, 40 * sin(kTurn * k / 8), 0);
        }
    }
    for (int i = 0; i < 4; i++) {
        a.track("ring");
        double cx = i & 1 ? 260 : 60, cy = i & 2 ? 190 : 50;
        for (int k = 0; k < keys; k++) a.key(cx, cy + 10 * sin(kTurn * k / 4), 31, 0, (k / 2 + i) % 4 == 0);
    }
}

// Ten boxes in a wheel that swings to and fro while its spokes lengthen.
static void anim_Swarm(const std::string& path)
{
    const int keys = 12, n = 10;
    Anim a(path, keys);
    a.sprite("bar box 18 6 250");
    a.sprite("dot disc 4 200");
    for (int i = 0; i < n; i++) {
        bool bar = i % 2 == 0;
        a.track(bar ? "bar" : "dot");
        for (int k = 0; k < keys; k++) {
            double swing = 0.6 * sin(kTurn * k / keys), phi = kTurn * i / n + swing;
            double r = 40 + 35 * sin(kTurn * (k + i) / keys * 2);
            a.key(160 + r * cos(phi), 120 + r * sin(phi), bar ? 27 : 13, 256 * phi / kTurn, 0);
        }
    }
}

// Twelve stars that twinkle (hidden now and then) and drift downwards.
static void anim_Stars(const std::string& path)
{
    const int keys = 8, n = 12;
    Anim a(path, keys);
    a.sprite("star ring 3 2 250");
    a.sprite("spark disc 1 235");
    for (int i = 0; i < n; i++) {
        bool star = i % 3 == 0;
        a.track(star ? "star" : "spark");
        double x = 20 + (i * 83) % 280, y = 20 + (i * 47) % 70;
        for (int k = 0; k < keys; k++)
            a.key(x + 6 * sin(kTurn * (k + i) / keys), y + 4 * k, star ? 10 : 4, 0, (k + i) % 5 == 0);
    }
}

int main(int argc, char** argv)
{
    if (argc != 2) tool_Fail("usage: vendpics DIR");
    std::string out = argv[1];
    for (const char* sub : {"01", "02", "03", "06", "07", "08", "09", "10", "11", "13", "14", "17", "anim"})
        std::filesystem::create_directories(out + "/" + sub);
    write_Intro(out + "/01");
    write_End(out + "/17");
    write_Scenes(out);
    anim_Orbs(out + "/anim/orbs.txt");
    anim_Dance(out + "/anim/dance.txt");
    anim_Swarm(out + "/anim/swarm.txt");
    anim_Stars(out + "/anim/stars.txt");
    return 0;
}
