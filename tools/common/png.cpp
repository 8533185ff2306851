/*
 * Encodes an 8-bit PNG in memory. Rows get a zero filter byte and are deflated at level 9, and
 * put_Chunk wraps each chunk in its length and CRC. tool_WritePng only passes the bytes to
 * tool_WriteFile.
 */
#include "png.h"

#include <zlib.h>

#include "common.h"

static void put_Be32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 3; i >= 0; i--) out.push_back(uint8_t(v >> (8 * i)));
}

static void put_Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    put_Be32(out, (uint32_t)data.size());
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the chunk type and its data but not the length field, as the PNG standard
    // requires.
    put_Be32(out, (uint32_t)crc32(0, out.data() + start, (uInt)(out.size() - start)));
}

std::vector<uint8_t> tool_EncodePng(int width, int height, int color_type, const uint8_t* pixels,
                                    const std::vector<uint8_t>& palette_rgb)
{
    // Grey and palette pictures take one byte per pixel; RGB takes three.
    int channels = color_type == 2 ? 3 : 1;
    if (color_type != 0 && color_type != 2 && color_type != 3) tool_Fail("png: colour type %d not supported", color_type);
    // 768 bytes is 256 RGB entries, the most a PNG palette holds.
    if (color_type == 3 && (palette_rgb.empty() || palette_rgb.size() % 3 || palette_rgb.size() > 768))
        tool_Fail("png: palette pictures need 1 to 256 RGB entries");
    std::vector<uint8_t> raw;
    size_t row = (size_t)width * channels;
    for (int y = 0; y < height; y++) {
        // Filter type 0 at the head of every row: a 10-pixel RGB row becomes 31 bytes.
        raw.push_back(0);
        raw.insert(raw.end(), pixels + y * row, pixels + (y + 1) * row);
    }
    uLongf packed_size = compressBound((uLong)raw.size());
    std::vector<uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), (uLong)raw.size(), 9) != Z_OK) tool_Fail("png: deflate failed");
    packed.resize(packed_size);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    put_Be32(ihdr, width);
    put_Be32(ihdr, height);
    // Bit depth 8, the colour type, then compression, filter and interlace methods, all 0.
    ihdr.insert(ihdr.end(), {8, (uint8_t)color_type, 0, 0, 0});
    put_Chunk(out, "IHDR", ihdr);
    if (color_type == 3) put_Chunk(out, "PLTE", palette_rgb);
    put_Chunk(out, "IDAT", packed);
    put_Chunk(out, "IEND", {});
    return out;
}

void tool_WritePng(const std::string& path, int width, int height, int color_type, const uint8_t* pixels,
                   const std::vector<uint8_t>& palette_rgb)
{
    tool_WriteFile(path, tool_EncodePng(width, height, color_type, pixels, palette_rgb));
}
