// libpng's decode of a PNG in memory, put in the engine reader's layout
// (samples as stored, depths below 8 scaled to 0..255, 16-bit big-endian),
// as the reference the reader is compared with.
#pragma once

#include <cstdint>
#include <vector>

// False when libpng refuses the file.
bool png_ReferenceDecode(const std::vector<uint8_t>& file, std::vector<uint8_t>& pixels);
