// aniwrite: writes a sprite animation and its sprite pictures from a text
// description.
//
//   aniwrite DESCRIPTION OUT
//
// OUT is the animation file; each sprite picture goes beside it as NAME.png
// (8-bit grey, one channel: the bytes are the palette indices the engine
// draws, 0 transparent). An OUT that is one of those pictures, or the
// description, is refused before anything is written.
//
// Description lines ('#' comments):
//   keys N                       keys of every track (1..65535), before any track
//   sprite NAME SHAPE ARGS...    a picture, drawn procedurally:
//       box W H INK              a filled W x H rectangle
//       disc R INK               a filled disc of radius R (2R+1 square)
//       ring R T INK             a ring of radius R and thickness T
//       arrow W H INK            a triangle pointing right, W wide, H high
//       ramp W H                 every pixel its own index: 1 + (x + W y) mod 255
//   track NAME                   a track drawing sprite NAME; N key lines follow
//   key X Y ANGLE HIDE           left and top of the unturned square, angle
//                                (256 = one turn), hide flag (0 visible)
// Names are 1 to 8 characters of a-z, 0-9 and '_'.
//
// The file (little-endian): 9 bytes "ANIMATION" (not interpreted), keys and
// tracks + 1 as 16-bit values, then per track the name in 9 bytes (NUL
// padded), two 16-bit zeros, the keys' x, y and angle as 32-bit floats
// (all x, then all y, then all angles) and one hide byte per key.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "common.h"
#include "describe.h"
#include "files.h"
#include "png.h"

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;
};

struct Track {
    std::string sprite;
    std::vector<float> x, y, angle;
    std::vector<uint8_t> hide;
};

static bool valid_Name(const std::string& name)
{
    if (name.empty() || name.size() > 8) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// Number i of the line as an int within lo..hi.
static int int_Arg(const ToolLine& line, size_t i, int lo, int hi)
{
    double v = tool_Number(line, i);
    if (v != std::floor(v) || v < lo || v > hi)
        tool_LineFail(line, ("expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi))
                                .c_str());
    return (int)v;
}

// Fills every pixel for which inside(x, y) holds with ink.
template <class Inside>
static Picture shape(int w, int h, int ink, Inside inside)
{
    Picture p{w, h, std::vector<uint8_t>((size_t)w * h)};
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (inside(x, y)) p.pixels[(size_t)y * w + x] = (uint8_t)ink;
    return p;
}

static Picture draw_Sprite(const ToolLine& line)
{
    const std::string& kind = line.words.at(2);
    auto arg = [&](size_t i, int lo, int hi) { return int_Arg(line, i + 2, lo, hi); };
    auto expect = [&](size_t n) { tool_Expect(line, n + 2); };
    if (kind == "box") {
        expect(3);
        return shape(arg(1, 1, 1024), arg(2, 1, 1024), arg(3, 1, 255), [](int, int) { return true; });
    }
    if (kind == "disc" || kind == "ring") {
        bool ring = kind == "ring";
        expect(ring ? 3 : 2);
        int r = arg(1, 0, 512), t = ring ? arg(2, 1, 512) : r + 1, ink = arg(ring ? 3 : 2, 1, 255);
        // Distances measured from pixel centres to the centre pixel's centre.
        return shape(2 * r + 1, 2 * r + 1, ink, [r, t](int x, int y) {
            double d = std::hypot(x - r, y - r);
            return d <= r + 0.5 && d > r + 0.5 - t;
        });
    }
    if (kind == "arrow") {
        expect(3);
        int w = arg(1, 1, 1024), h = arg(2, 1, 1024);
        return shape(w, h, arg(3, 1, 255), [w, h](int x, int y) {
            double half = (h - 1) / 2.0;   // the tip is the middle of the right edge
            return std::fabs(y - half) <= half * (w - x) / w + 0.5;
        });
    }
    if (kind == "ramp") {
        expect(2);
        Picture p{arg(1, 1, 1024), arg(2, 1, 1024), {}};
        for (int i = 0; i < p.w * p.h; i++) p.pixels.push_back((uint8_t)(1 + i % 255));
        return p;
    }
    tool_LineFail(line, ("unknown shape: " + kind).c_str());
}

static std::vector<uint8_t> encode(int keys, const std::vector<Track>& tracks)
{
    std::vector<uint8_t> out = {'A', 'N', 'I', 'M', 'A', 'T', 'I', 'O', 'N'};
    tool_Put16(out, keys);
    tool_Put16(out, (int)tracks.size() + 1);
    for (const Track& t : tracks) {
        std::string name = t.sprite;
        name.resize(9, '\0');
        out.insert(out.end(), name.begin(), name.end());
        tool_Put16(out, 0);
        tool_Put16(out, 0);
        for (const std::vector<float>* table : {&t.x, &t.y, &t.angle})
            for (float v : *table) tool_PutFloat(out, v);
        out.insert(out.end(), t.hide.begin(), t.hide.end());
    }
    return out;
}

static std::string folder_Of(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

int main(int argc, char** argv)
{
    if (argc != 3) tool_Fail("usage: aniwrite DESCRIPTION OUT");
    int keys = 0;
    std::map<std::string, Picture> sprites;
    std::vector<Track> tracks;
    for (const ToolLine& line : tool_ReadDescription(argv[1])) {
        const std::string& word = line.words[0];
        if (word == "keys") {
            tool_Expect(line, 1);
            if (keys) tool_LineFail(line, "keys given twice");
            keys = int_Arg(line, 1, 1, 65535);
        } else if (word == "sprite") {
            if (line.words.size() < 3 || !valid_Name(line.words[1])) tool_LineFail(line, "sprite NAME SHAPE ...");
            if (sprites.count(line.words[1])) tool_LineFail(line, "sprite defined twice");
            sprites[line.words[1]] = draw_Sprite(line);
        } else if (word == "track") {
            if (!keys) tool_LineFail(line, "keys must come before the first track");
            if (line.words.size() != 2 || !sprites.count(line.words[1]))
                tool_LineFail(line, "track takes the name of a sprite defined above");
            if (!tracks.empty() && tracks.back().hide.size() != (size_t)keys)
                tool_LineFail(line, "the track before has not all its keys");
            if (tracks.size() == 65534) tool_LineFail(line, "too many tracks");
            tracks.push_back({line.words[1], {}, {}, {}, {}});
        } else if (word == "key") {
            tool_Expect(line, 4);
            if (tracks.empty() || tracks.back().hide.size() == (size_t)keys)
                tool_LineFail(line, "key outside a track, or more keys than 'keys'");
            Track& t = tracks.back();
            t.x.push_back((float)tool_Number(line, 1));
            t.y.push_back((float)tool_Number(line, 2));
            t.angle.push_back((float)tool_Number(line, 3));
            t.hide.push_back((uint8_t)int_Arg(line, 4, 0, 255));
        } else {
            tool_LineFail(line, ("unknown keyword: " + word).c_str());
        }
    }
    if (!keys) tool_Fail("%s: no keys line", argv[1]);
    if (!tracks.empty() && tracks.back().hide.size() != (size_t)keys)
        tool_Fail("%s: the last track has not all its keys", argv[1]);
    std::string folder = folder_Of(argv[2]);
    std::vector<std::string> outputs = {argv[2]};
    for (const auto& sprite : sprites) outputs.push_back(folder + sprite.first + ".png");
    tool_CheckFiles({argv[1]}, outputs);
    tool_WriteFile(argv[2], encode(keys, tracks));
    for (const auto& [name, p] : sprites) tool_WritePng(folder + name + ".png", p.w, p.h, 0, p.pixels.data());
    return 0;
}
