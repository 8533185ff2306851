// Palettes of version 0.9: a palette file is 256 entries of red, green and
// blue, one byte each, 6-bit levels 0..63 (768 bytes, no header). The
// display glue scales them by 4 and shifts them by the fade level.
#pragma once

#include <cstdio>

struct GfxPal {
    unsigned char rgb[256][3];   // as in the file: red, green, blue
};

// The palette file `name`; a file that cannot be opened ends the program
// through the engine's exit (music and display shut down first) with
// " Error: file '%s' not found !" and code 0. Entries that a short
// file does not hold are 0. Lives until the program ends.
GfxPal* pal_Load(const char* name);

// Reads 256 entries from f, three single-byte reads each; what the stream
// does not hold stays 0. Returns the number of bytes read.
int pal_Read(FILE* f, GfxPal* pal);
