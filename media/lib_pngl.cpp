// PNG reader, chunk layer: read_PNG checks the signature (also behind a
// 128-byte MacBinary header), walks the chunks, decodes the header, palette,
// transparency and the small ancillary chunks into the PngInfo, and hands the
// image data, texts and chunks it does not know to lib_pngz. CRCs are read
// but not checked; unknown chunks are never an error.
#include <cstdlib>
#include <cstring>

#include "lib_pngi.h"

// Reader state shared with lib_pngz; read_PNG zeroes it at each call, so only one picture can be
// read at a time.
PngState ps;

static const uint8_t png_signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// Big-endian 32-bit read: bytes 0, 0, 1, 0 give 256.
static uint32_t be32(const uint8_t* p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

static bool is_letter(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Clamps n to the bytes left in the current chunk, so a read never runs into the CRC; unread drops
// only by what actually arrived, and 0 comes back once the chunk is used up.
uint32_t png_ReadData(uint8_t* dst, uint32_t n)
{
    if (n > ps.unread) n = ps.unread;
    uint32_t got = (uint32_t)fread(dst, 1, n, ps.f);
    ps.unread -= got;
    return got;
}

// The CRC is read and discarded; only a short read is an error.
int png_ReadCrc()
{
    uint8_t crc[4];
    return fread(crc, 1, 4, ps.f) == 4 ? 0 : PNG_SHORT;
}

// Length and type are stored and the buffer counters reset before the letters are checked, so
// ps.type is set even when -6 is returned.
int png_ReadChunkHeader()
{
    uint8_t h[8];
    if (fread(h, 1, 8, ps.f) != 8) return PNG_SHORT;
    ps.unread = be32(h);
    ps.type = be32(h + 4);
    ps.count = 0;
    ps.pos = 0;
    for (int i = 4; i < 8; i++)
        if (!is_letter(h[i])) return PNG_FORMAT;
    return 0;
}

// Reads exactly n bytes of fixed fields into the chunk buffer: the chunk must
// hold n bytes (else -6) and the stream must deliver them (else -4).
static int read_fields(uint32_t n)
{
    // A chunk too short for its fields gives -6, a stream that ends early gives -4.
    if (ps.unread < n) return PNG_FORMAT;
    return png_ReadData(ps.buf, n) == n ? 0 : PNG_SHORT;
}

static int decode_IHDR()
{
    PngInfo* in = ps.info;
    // A second header after the image data would no longer describe the pixels.
    if (ps.idat_seen) return PNG_FORMAT;
    int r = read_fields(13);
    if (r) return r;
    const uint8_t* b = ps.buf;
    in->width = be32(b);
    in->height = be32(b + 4);
    // Compression and filter method must be 0, interlace 0 or 1.
    if (b[10] != 0 || b[11] != 0 || b[12] > 1) return PNG_FORMAT;
    in->interlace = b[12];
    int type = b[9];
    // Colour type bits: type 6 gives colour 1, alpha 1, channels 3 + 1 = 4; type 3 gives palette,
    // channels 1; type 4 gives 1 + 1 = 2.
    in->colour = (type >> 1) & 1;
    in->palette_used = type & 1;
    in->alpha = (type >> 2) & 1;
    in->channels = (in->colour && !in->palette_used ? 3 : 1) + in->alpha;
    int depth = b[8];
    in->bit_depth = depth;
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) return PNG_FORMAT;
    // Depths below 8 are refused for types 2, 4 and 6.
    if (depth < 8 && (type == 2 || type == 4 || type == 6)) return PNG_FORMAT;
    return 0;
}

static int decode_PLTE()
{
    PngInfo* in = ps.info;
    // Only the first PLTE is kept; a later one returns 0 and skip_rest discards its bytes.
    if (in->palette_count) return 0;
    // Entries are the length divided by 3, rounded down and capped at 256: a 770-byte chunk gives
    // 256 entries, and the last 2 bytes are skipped.
    uint32_t count = ps.unread / 3;
    if (count > 256) count = 256;
    if (count == 0) return PNG_FORMAT;
    if (png_ReadData(ps.buf, count * 3) != count * 3) return PNG_SHORT;
    memcpy(in->palette, ps.buf, count * 3);
    in->palette_count = (int)count;
    return 0;
}

static int decode_tRNS()
{
    PngInfo* in = ps.info;
    in->transparency_seen = 1;
    if (in->palette_used) {
        // One alpha value per palette entry: anything past 256 is left for the skip.
        uint32_t n = png_ReadData(in->palette_alpha, 256);
        // Entries the chunk gives no value for are set to 255.
        for (int i = (int)n; i < in->palette_count; i++) in->palette_alpha[i] = 255;
        return 0;
    }
    // One 16-bit big-endian sample for grey, three for RGB: 2 or 6 bytes.
    int samples = in->colour ? 3 : 1;
    int r = read_fields(2 * samples);
    if (r) return r;
    for (int i = 0; i < samples; i++) in->transparent_colour[i] = (uint16_t)(ps.buf[2 * i] << 8 | ps.buf[2 * i + 1]);
    return 0;
}

static int decode_gAMA()
{
    int r = read_fields(4);
    // The stored value is scaled down by 100000: 45455 gives 0.45455.
    if (!r) ps.info->gamma = be32(ps.buf) * 0.00001;
    return r;
}

static int decode_cHRM()
{
    int r = read_fields(32);
    // The loop runs only when all 32 bytes arrived.
    for (int i = 0; !r && i < 8; i++) ps.info->chromaticities[i] = be32(ps.buf + 4 * i);
    return r;
}

static int decode_pHYs()
{
    int r = read_fields(9);
    if (r) return r;
    ps.info->ppu_x = be32(ps.buf);
    ps.info->ppu_y = be32(ps.buf + 4);
    ps.info->ppu_unit = ps.buf[8];
    return 0;
}

static int decode_oFFs()
{
    int r = read_fields(9);
    if (r) return r;
    // The offsets are signed, so the unsigned words are cast.
    ps.info->offset_x = (int32_t)be32(ps.buf);
    ps.info->offset_y = (int32_t)be32(ps.buf + 4);
    ps.info->offset_unit = ps.buf[8];
    return 0;
}

static int decode_sCAL()
{
    // Two trailing NULs beyond the kept text, so both numbers always end inside.
    char text[PNG_BUF_SIZE + 1] = {};
    // n is capped at 8191, so text[8191] and text[8192] stay NUL. Bytes 1, "1.5", NUL, "2" give
    // unit 1, x 1.5 and y 2; a short or empty chunk still returns 0.
    uint32_t n = png_ReadData(ps.buf, PNG_BUF_SIZE);
    if (n > PNG_BUF_SIZE - 1) n = PNG_BUF_SIZE - 1;
    memcpy(text, ps.buf, n);
    ps.info->scale_unit = (uint8_t)text[0];
    ps.info->scale_x = strtod(text + 1, nullptr);
    ps.info->scale_y = strtod(text + 1 + strlen(text + 1) + 1, nullptr);
    return 0;
}

static int dispatch_chunk()
{
    const bool keep = png_Program.keep_extras != 0;
    switch (ps.type) {
    case png_Type("IHDR"): return decode_IHDR();
    // A PLTE is ignored unless the colour type asked for a palette.
    case png_Type("PLTE"): return ps.info->palette_used ? decode_PLTE() : 0;
    // decode_IDAT follows the run of IDAT chunks itself; any IDAT the walk meets after that is
    // skipped.
    case png_Type("IDAT"): return ps.idat_seen ? 0 : decode_IDAT();
    case png_Type("IEND"): return 0;
    case png_Type("tRNS"): return decode_tRNS();
    case png_Type("gAMA"): return decode_gAMA();
    case png_Type("cHRM"): return decode_cHRM();
    case png_Type("pHYs"): return decode_pHYs();
    case png_Type("oFFs"): return decode_oFFs();
    case png_Type("sCAL"): return decode_sCAL();
    case png_Type("tEXt"):
    case png_Type("zTXt"): return decode_text();
    case png_Type("sBIT"): return keep ? copy_unknown_chunk_data() : 0;
    case png_Type("bKGD"):
    case png_Type("hIST"):
    case png_Type("tIME"): return 0;
    // Bit 0x20 of the last type byte is the safe-to-copy bit.
    default: return keep && (ps.type & 0x20) ? copy_unknown_chunk_data() : 0;
    }
}

static void skip_rest()
{
    // Discards whatever the decoder left of the chunk, so decoders may stop early; a short read
    // also ends the loop.
    while (ps.unread && png_ReadData(ps.buf, PNG_BUF_SIZE)) {
    }
}

static int check_signature()
{
    uint8_t sig[8];
    // On a mismatch the next 128 bytes are read, and their bytes 120..127 (file offset 128) are
    // compared, which leaves the stream just past the signature.
    if (fread(sig, 1, 8, ps.f) == 8 && !memcmp(sig, png_signature, 8)) return 0;
    uint8_t mac[128];
    if (fread(mac, 1, 128, ps.f) == 128 && !memcmp(mac + 120, png_signature, 8)) return 0;
    return PNG_FORMAT;
}

static int read_chunks()
{
    // A signature error skips the `if (!r)` steps and is returned at the first check.
    int r = check_signature();
    do {
        if (!r) r = png_ReadChunkHeader();
        if (!r) r = dispatch_chunk();
        if (r) return r;
        skip_rest();
        r = png_ReadCrc();
        if (r) return r;
    } while (ps.type != png_Type("IEND"));
    // The loop ends after IEND's CRC.
    if (!ps.idat_seen) return PNG_NOIMAGE;
    return validate_image(ps.info);
}

int read_PNG(FILE* f, PngInfo* info)
{
    // The previous read's slots and texts are released, then info is zeroed, so the caller must
    // free info->pixels from any earlier call first.
    remove_all_tempfiles();
    memset(info, 0, sizeof *info);
    memset(&ps, 0, sizeof ps);
    ps.f = f;
    ps.info = info;
    ps.buf = (uint8_t*)malloc(PNG_BUF_SIZE);
    if (!ps.buf) return PNG_NOMEM;
    int r = read_chunks();
    // The chunk buffer is the reader's own; the pixels stay in info for the caller.
    free(ps.buf);
    ps.buf = nullptr;
    return r;
}

int validate_image(PngInfo* info)
{
    // Besides size, channels and palette, the picture is invalid unless decoding left a pixel
    // buffer.
    if (!info->width || !info->height) return PNG_INVALID;
    if (info->channels < 1 || info->channels > 4) return PNG_INVALID;
    if (info->palette_used && (info->palette_count < 1 || info->palette_count > 256)) return PNG_INVALID;
    if (!info->pixels) return PNG_INVALID;
    return 0;
}
