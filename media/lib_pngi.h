// Inside the PNG reader: the state record shared by the chunk layer
// (lib_pngl) and the image-data layer (lib_pngz), and the calls between them.
// Not for use outside the reader.
#pragma once

#include <cstdint>
#include <cstdio>

#include "lib_png.h"

enum { PNG_BUF_SIZE = 8192 };

// Result codes of the reader (the inflater's own failures are positive).
enum {
    PNG_NOMEM = -3,
    PNG_SHORT = -4,
    PNG_SIDEFILE = -5,
    PNG_FORMAT = -6,
    PNG_INVALID = -7,
    PNG_NOIMAGE = -9,
    PNG_ZHEADER = -10,
};

constexpr uint32_t png_Type(const char (&t)[5])
{
    return (uint32_t)(uint8_t)t[0] << 24 | (uint32_t)(uint8_t)t[1] << 16 | (uint32_t)(uint8_t)t[2] << 8 |
           (uint32_t)(uint8_t)t[3];
}

struct PngState {
    // chunk layer
    FILE* f;
    PngInfo* info;
    uint8_t* buf;          // chunk buffer, PNG_BUF_SIZE bytes
    uint32_t pos;          // read position in buf
    uint32_t unread;       // bytes of the current chunk not yet read from the stream
    uint32_t type;         // current chunk type, big-endian
    uint32_t count;        // bytes in buf
    int idat_seen;
    // image data
    uint32_t inflated;     // bytes the inflater produced for the current zlib stream
    uint32_t window_size;
    uint8_t* window;
    uint16_t zheader;
    uint16_t adler_lo, adler_hi;
    uint8_t* prev_row;
    uint8_t* cur_row;
    uint32_t bpp;          // filter distance
    uint32_t row_size;     // filtered bytes per row of the current pass
    uint32_t column;
    uint32_t pass;
    uint32_t row;
    uint32_t x;
    uint32_t filter;       // 255: the next byte is a filter type
};

extern PngState ps;

// What the program asks of the reader, taken from program.h; tests may change it.
struct PngProgram {
    int side_file;        // unknown chunks are appended to "pngextra.tmp"
    int keep_extras;      // sBIT, unknown safe-to-copy and unknown text chunks go to the side file step
    uint32_t slot_size;   // bytes in each slot
};
extern PngProgram png_Program;
extern int png_Warnings;   // warnings so far (Adler-32 mismatch, bad filter type, palette without PLTE)

// Chunk layer services for the image-data layer.
uint32_t png_ReadData(uint8_t* dst, uint32_t n);   // up to n bytes of the current chunk
int png_ReadCrc();                                  // 0 or -4
int png_ReadChunkHeader();                          // 0, -4 or -6

// The eight in-memory slots in which decoded rows (or an inflated text)
// wait. Create, create-with-size and rewind refuse a slot number above 7
// with -1 and return 0; write and read refuse it too (-1, 0 bytes).
typedef unsigned TempSlot;   // a slot number, 0..7
int create_tempfile(TempSlot i);             // empty, limited to the program's slot size
int o_tempfile(TempSlot i, uint32_t size);   // empty, limited to size - 2048 (0 below that)
int open_tempfile(TempSlot i);               // rewinds to the start
int write_tempfile(TempSlot i, const uint8_t* src, uint32_t n);   // at the position: 0, -6 past the limit or -3
uint32_t read_tempfile(TempSlot i, uint8_t* dst, uint32_t n);     // min(n, length - position) bytes

void print_warning(int code);              // counts png_Warnings; never an error
void error_exit(int code);                 // does nothing
void Assert(const char* file, int line);   // prints "ASSERTION FAILURE: Line %d of file \"%s\".\n"

// Image-data layer, called from the chunk dispatch.
int decode_IDAT();
int decode_text();
int copy_unknown_chunk_data();
