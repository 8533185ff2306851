// The engine's PNG reader: read_PNG decodes one picture from a stream into a
// PngInfo. Pixels come out row-major without gaps: depths 1, 2 and 4 as one
// byte per pixel scaled to 0..255, depth 8 as the samples as stored, depth 16
// as big-endian byte pairs. One picture at a time; after each call the caller
// frees info->pixels and calls remove_all_tempfiles.
#pragma once

#include <cstdint>
#include <cstdio>

struct PngInfo {
    uint32_t width;
    uint32_t height;
    int32_t offset_x, offset_y;        // oFFs
    uint32_t ppu_x, ppu_y;             // pHYs pixels per unit
    double scale_x, scale_y;           // sCAL
    double gamma;                      // gAMA value / 100000
    uint32_t chromaticities[8];        // cHRM: white, red, green, blue (x, y), x 100000
    int ppu_unit;
    int offset_unit;
    int scale_unit;
    int channels;                      // 1 grey or palette index, 2 grey+alpha, 3 RGB, 4 RGBA
    int bit_depth;                     // 1, 2, 4, 8 or 16
    int colour;                        // colour type bit 1
    int alpha;                         // colour type bit 2
    int transparency_seen;             // a tRNS chunk was met
    int interlace;                     // 0 none, 1 Adam7
    int palette_used;                  // colour type bit 0
    int palette_count;                 // PLTE entries, 0 without PLTE
    uint8_t palette[256][3];           // red, green, blue
    uint16_t transparent_colour[3];    // grey in [0], or red, green, blue
    uint8_t palette_alpha[256];
    char* texts[5];                    // "Author", "Copyright", "Software", "Source", "Title"
    uint8_t* pixels;                   // the decoded picture; the caller frees it
    char* side_file;                   // "pngextra.tmp" once a chunk went there
};

// 0 on success; a negative code of the reader (-3 no memory, -4 short read,
// -5 side file not writable, -6 format error, -7 invalid picture, -9 no image
// data, -10 zlib header refused) or a positive code from the inflater.
int read_PNG(FILE* f, PngInfo* info);

// 0 when the decoded picture is complete and consistent, else -7.
int validate_image(PngInfo* info);

// Releases the reader's slots, and the texts and side-file name that the last
// read_PNG handed out (they are valid until this call).
void remove_all_tempfiles();
