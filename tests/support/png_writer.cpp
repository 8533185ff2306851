// PNG writer for tests: packs samples into scanlines pass by pass, filters
// them, deflates with zlib (raw) behind a chosen zlib header, and lays out
// the chunks. Built for variety, not for small files.
#include "png_writer.h"

#include <zlib.h>

#include <cstdlib>
#include <random>
#include <stdexcept>

// Adam7 pass table: pass p starts at row adam_row0[p] and column adam_col0[p], then steps by
// adam_rowstep[p] and adam_colstep[p]. For example, pass 1 covers columns 4, 12, … of rows 0, 8,
// ….
static const uint32_t adam_row0[7] = {0, 0, 4, 0, 2, 0, 1}, adam_col0[7] = {0, 4, 0, 2, 0, 1, 0};
static const uint32_t adam_rowstep[7] = {8, 8, 8, 4, 4, 2, 2}, adam_colstep[7] = {8, 8, 4, 4, 2, 2, 1};

int png_Channels(int colour_type)
{
    switch (colour_type) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
    }
}

// Each sample is drawn uniformly from 0..max. For colour type 3, max is capped at palette_entries
// - 1 so indices stay inside the palette; depth 8 with 16 entries gives 0..15.
void png_FillRandom(PngSpec& spec, uint32_t seed, int palette_entries)
{
    std::mt19937 rng(seed);
    uint32_t max = spec.depth == 16 ? 65535 : (1u << spec.depth) - 1;
    if (spec.colour_type == 3 && max >= (uint32_t)palette_entries) max = palette_entries - 1;
    spec.samples.resize((size_t)spec.width * spec.height * png_Channels(spec.colour_type));
    for (uint16_t& s : spec.samples) s = (uint16_t)(rng() % (max + 1));
}

static void put_be32(Bytes& out, uint32_t v)
{
    for (int i = 3; i >= 0; i--) out.push_back((uint8_t)(v >> (8 * i)));
}

Bytes png_Chunk(const std::string& type, const Bytes& data)
{
    Bytes out;
    put_be32(out, (uint32_t)data.size());
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and data but not the length, hence the 4-byte skip.
    put_be32(out, (uint32_t)crc32(0, out.data() + 4, (uInt)(out.size() - 4)));
    return out;
}

// Raw deflate (window bits -15) writes no zlib wrapper. The two header bytes are therefore put in
// by hand, high byte (CMF) first, and the Adler-32 of the uncompressed bytes is appended
// big-endian. bad_adler flips its lowest bit.
Bytes png_ZlibStream(const Bytes& raw, uint16_t header, bool bad_adler)
{
    z_stream s{};
    if (deflateInit2(&s, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
    Bytes out = {(uint8_t)(header >> 8), (uint8_t)header};
    size_t start = out.size();
    // deflateBound sizes the buffer so that a single Z_FINISH call can finish the stream.
    out.resize(start + deflateBound(&s, raw.size()));
    s.next_in = const_cast<uint8_t*>(raw.data());
    s.avail_in = (uInt)raw.size();
    s.next_out = out.data() + start;
    s.avail_out = (uInt)(out.size() - start);
    if (deflate(&s, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
    out.resize(start + s.total_out);
    deflateEnd(&s);
    uint32_t adler = (uint32_t)adler32(1, raw.data(), (uInt)raw.size());
    put_be32(out, bad_adler ? adler ^ 1 : adler);
    return out;
}

Bytes png_Ihdr(uint32_t w, uint32_t h, int depth, int colour_type, int interlace)
{
    Bytes d;
    put_be32(d, w);
    put_be32(d, h);
    // The compression and filter method bytes are always written as 0.
    d.insert(d.end(), {(uint8_t)depth, (uint8_t)colour_type, 0, 0, (uint8_t)interlace});
    return d;
}

// One pass's row of pixel bytes, packed as stored in the file.
static Bytes pack_row(const PngSpec& spec, uint32_t y, uint32_t x0, uint32_t dx)
{
    const int ch = png_Channels(spec.colour_type);
    Bytes row;
    // Depths below 8 pack MSB first, and a trailing partial byte is left-aligned with zero bits.
    // Depth 2 with samples 1, 2, 3 gives acc = 0b011011 and 6 bits, which is stored as 0b01101100.
    uint32_t acc = 0, bits = 0;
    for (uint32_t x = x0; x < spec.width; x += dx) {
        for (int c = 0; c < ch; c++) {
            uint16_t v = spec.samples[((size_t)y * spec.width + x) * ch + c];
            if (spec.depth == 16) {
                row.push_back((uint8_t)(v >> 8));
                row.push_back((uint8_t)v);
            } else if (spec.depth == 8) {
                row.push_back((uint8_t)v);
            } else {
                acc = acc << spec.depth | v;
                bits += spec.depth;
                if (bits == 8) {
                    row.push_back((uint8_t)acc);
                    acc = bits = 0;
                }
            }
        }
    }
    if (bits) row.push_back((uint8_t)(acc << (8 - bits)));
    return row;
}

// a is the left byte, b the byte above and c the byte above-left, following PNG filters 1..4.
// Paeth ties prefer a, then b. Filter 0 and any other value predict 0, so the byte is stored
// unchanged.
static uint8_t predict(int filter, int a, int b, int c)
{
    switch (filter) {
    case 1: return (uint8_t)a;
    case 2: return (uint8_t)b;
    case 3: return (uint8_t)((a + b) >> 1);
    case 4: {
        int p = a + b - c, pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
        return (uint8_t)(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
    }
    default: return 0;
    }
}

static void filter_row(Bytes& raw, const Bytes& row, const Bytes& prev, int filter, size_t bpp)
{
    raw.push_back((uint8_t)filter);
    for (size_t i = 0; i < row.size(); i++) {
        // The left neighbour is bpp bytes back. At the start of a pass, prev is empty and reads as
        // zeros.
        int a = i >= bpp ? row[i - bpp] : 0, b = prev.empty() ? 0 : prev[i];
        int c = i >= bpp && !prev.empty() ? prev[i - bpp] : 0;
        raw.push_back((uint8_t)(row[i] - predict(filter, a, b, c)));
    }
}

static Bytes scanlines(const PngSpec& spec)
{
    // Bytes per complete pixel, at least 1 for depths below 8; RGBA at 16 bits gives 2 * 4 = 8.
    const size_t bpp = (size_t)(spec.depth < 8 ? 1 : spec.depth / 8) * png_Channels(spec.colour_type);
    Bytes raw;
    uint32_t rows_written = 0;
    for (int pass = 0; pass < (spec.interlace ? 7 : 1); pass++) {
        uint32_t y0 = spec.interlace ? adam_row0[pass] : 0, dy = spec.interlace ? adam_rowstep[pass] : 1;
        uint32_t x0 = spec.interlace ? adam_col0[pass] : 0, dx = spec.interlace ? adam_colstep[pass] : 1;
        // A pass whose first column lies past the width writes no rows. Width 1 skips passes 1, 3
        // and 5, whose columns start above 0.
        if (x0 >= spec.width) continue;
        Bytes prev;
        for (uint32_t y = y0; y < spec.height; y += dy) {
            Bytes row = pack_row(spec, y, x0, dx);
            // Mode 5 counts rows across all passes, so row types run 0, 1, 2, 3, 4, 0, … through
            // the whole image.
            int filter = spec.filter == 5 ? (int)(rows_written++ % 5) : spec.filter;
            filter_row(raw, row, prev, filter > 5 ? 0 : filter, bpp);
            // A type above 5 is filtered as type 0, then the type byte just pushed in front of
            // this row is overwritten with the given value.
            if (filter > 5) raw[raw.size() - row.size() - 1] = (uint8_t)filter;
            prev = row;
        }
    }
    // The extra bytes land inside the compressed stream, after the last filtered row.
    raw.insert(raw.end(), spec.extra_rows.begin(), spec.extra_rows.end());
    return raw;
}

Bytes png_Encode(const PngSpec& spec)
{
    Bytes out;
    // A 128-byte block of i * 7 (mod 256), placed before the signature.
    if (spec.prefix)
        for (int i = 0; i < 128; i++) out.push_back((uint8_t)(i * 7));
    out.insert(out.end(), {137, 80, 78, 71, 13, 10, 26, 10});
    auto add = [&out](const std::string& type, const Bytes& data) {
        Bytes c = png_Chunk(type, data);
        out.insert(out.end(), c.begin(), c.end());
    };
    add("IHDR", png_Ihdr(spec.width, spec.height, spec.depth, spec.colour_type, spec.interlace));
    if (!spec.palette.empty()) add("PLTE", spec.palette);
    for (const PngChunk& c : spec.before) add(c.type, c.data);
    Bytes z = png_ZlibStream(scanlines(spec), spec.zlib_header, spec.bad_adler);
    // With idat_split 10 and a 25-byte stream, the chunks hold 10, 10 and 5 bytes; 0 sends all 25
    // in one chunk.
    size_t piece = spec.idat_split ? spec.idat_split : z.size();
    for (size_t at = 0; at < z.size(); at += piece) {
        add("IDAT", Bytes(z.begin() + at, z.begin() + std::min(z.size(), at + piece)));
        if (spec.empty_idats) add("IDAT", {});
    }
    for (const PngChunk& c : spec.after) add(c.type, c.data);
    add("IEND", {});
    return out;
}

Bytes png_Expected(const PngSpec& spec)
{
    Bytes out;
    // max is used only for depths below 8. For example, depth 2 gives max 3, so sample 1 becomes 1
    // * 255 / 3 = 85. Palette indices are scaled the same way.
    const uint32_t max = (1u << spec.depth) - 1;
    for (uint16_t v : spec.samples) {
        if (spec.depth == 16) {
            out.push_back((uint8_t)(v >> 8));
            out.push_back((uint8_t)v);
        } else {
            out.push_back((uint8_t)(spec.depth == 8 ? v : v * 255 / max));
        }
    }
    return out;
}
