// A PNG writer for the reader's tests: every colour type and legal depth,
// Adam7 interlacing, a chosen row filter, image data split over many IDAT
// chunks, extra chunks, a 128-byte prefix and a hand-set zlib header. It
// also gives the pixel buffer the engine's reader should produce.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct PngChunk {
    std::string type;   // four letters
    Bytes data;
};

struct PngSpec {
    uint32_t width = 1, height = 1;
    int colour_type = 0;
    int depth = 8;
    int interlace = 0;
    int filter = 0;                 // 0..4 for every row, 5 cycles 0..4 row by row, above 5 is written as is
    std::vector<uint16_t> samples;  // width * height * channels sample values, row-major
    Bytes palette;                  // PLTE data, written when not empty
    size_t idat_split = 0;          // bytes per IDAT chunk; 0 puts all in one chunk
    bool empty_idats = false;       // an empty IDAT chunk after every IDAT chunk
    std::vector<PngChunk> before;   // chunks between the header (and palette) and the image data
    std::vector<PngChunk> after;    // chunks between the image data and IEND
    bool prefix = false;            // a 128-byte MacBinary header in front
    uint16_t zlib_header = 0x789C;  // CMF and FLG
    bool bad_adler = false;         // store a wrong Adler-32
    Bytes extra_rows;               // inflated bytes appended after the image rows
};

int png_Channels(int colour_type);
// Random samples fitting the picture's depth (and palette size for type 3).
void png_FillRandom(PngSpec& spec, uint32_t seed, int palette_entries = 256);
Bytes png_Chunk(const std::string& type, const Bytes& data);
Bytes png_ZlibStream(const Bytes& raw, uint16_t header = 0x789C, bool bad_adler = false);
Bytes png_Ihdr(uint32_t w, uint32_t h, int depth, int colour_type, int interlace);
Bytes png_Encode(const PngSpec& spec);
// The pixel buffer in the reader's layout: depths below 8 scaled to 0..255,
// 16-bit samples as big-endian pairs.
Bytes png_Expected(const PngSpec& spec);
