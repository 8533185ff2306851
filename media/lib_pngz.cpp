// PNG reader, image data: the zlib wrapper (header and Adler-32) around
// zlib's raw inflateBack, which pulls its input through fill_buf and drains
// its window through flush_window; row unfiltering, the row writer with sample
// scaling and Adam7 bookkeeping into eight in-memory slots, the final pixel
// buffer, the text chunks and the side file "pngextra.tmp".
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib_pngi.h"
#include "program.h"

PngProgram png_Program = {prog_PngSideFile, prog_PngKeepExtras, (uint32_t)prog_PngSlotSize};
int png_Warnings;

enum { SLOTS = 8 };

static uint8_t* temp_buf[SLOTS];
static uint32_t temp_pos[SLOTS];
static uint32_t temp_len[SLOTS];
static uint32_t temp_max[SLOTS];
static uint32_t temp_cap[SLOTS];   // bytes allocated so far; grows up to the limit

// Strings handed to the caller's PngInfo; released by remove_all_tempfiles.
static char* own_texts[5];
static char* own_side_file;

static const uint32_t starting_row[7] = {0, 0, 4, 0, 2, 0, 1};
static const uint32_t starting_col[7] = {0, 4, 0, 2, 0, 1, 0};
static const uint32_t row_increment[7] = {8, 8, 8, 4, 4, 2, 2};
static const uint32_t col_increment[7] = {8, 8, 4, 4, 2, 2, 1};
static const int interlace_pattern[8][8] = {
    {0, 5, 3, 5, 1, 5, 3, 5}, {6, 6, 6, 6, 6, 6, 6, 6}, {4, 5, 4, 5, 4, 5, 4, 5}, {6, 6, 6, 6, 6, 6, 6, 6},
    {2, 5, 3, 5, 2, 5, 3, 5}, {6, 6, 6, 6, 6, 6, 6, 6}, {4, 5, 4, 5, 4, 5, 4, 5}, {6, 6, 6, 6, 6, 6, 6, 6},
};
static const char* const keyword_table[5] = {"Author", "Copyright", "Software", "Source", "Title"};

void print_warning(int)
{
    png_Warnings++;
}

void error_exit(int) {}

void Assert(const char* file, int line)
{
    printf("ASSERTION FAILURE: Line %d of file \"%s\".\n", line, file);
}

// ---- slots

// A slot's buffer is allocated as data arrives, so a small picture does not
// pay for the whole capacity; the limit is the capacity all the same.
static int make_slot(TempSlot i, uint32_t limit)
{
    if (i >= SLOTS) return -1;
    free(temp_buf[i]);
    temp_buf[i] = nullptr;
    temp_pos[i] = temp_len[i] = temp_cap[i] = 0;
    temp_max[i] = limit;
    return 0;
}

int create_tempfile(TempSlot i)
{
    return make_slot(i, png_Program.slot_size);
}

// A size below 2048 leaves no room at all rather than a limit that wraps.
int o_tempfile(TempSlot i, uint32_t size)
{
    return make_slot(i, size > 2048 ? size - 2048 : 0);
}

int open_tempfile(TempSlot i)
{
    if (i >= SLOTS) return -1;
    temp_pos[i] = 0;
    return 0;
}

// Room for n more bytes at the slot's position: 0, -6 when they would pass
// its limit, or -3.
static int reserve_tempfile(TempSlot i, uint32_t n, uint8_t** room)
{
    if (n > temp_max[i] - temp_pos[i]) return PNG_FORMAT;
    uint32_t need = temp_pos[i] + n;
    if (need > temp_cap[i]) {
        uint64_t cap = std::max<uint64_t>(4096, (uint64_t)temp_cap[i] * 2);
        cap = std::max<uint64_t>(need, std::min<uint64_t>(cap, temp_max[i]));
        uint8_t* grown = (uint8_t*)realloc(temp_buf[i], cap);
        if (!grown) return PNG_NOMEM;
        temp_buf[i] = grown;
        temp_cap[i] = (uint32_t)cap;
    }
    *room = temp_buf[i] + temp_pos[i];
    temp_pos[i] = need;
    if (need > temp_len[i]) temp_len[i] = need;
    return 0;
}

int write_tempfile(TempSlot i, const uint8_t* src, uint32_t n)
{
    if (i >= SLOTS) return -1;
    uint8_t* p;
    int r = n ? reserve_tempfile(i, n, &p) : 0;
    if (!r && n) memcpy(p, src, n);
    return r;
}

uint32_t read_tempfile(TempSlot i, uint8_t* dst, uint32_t n)
{
    if (i >= SLOTS) return 0;
    uint32_t left = temp_len[i] - temp_pos[i];
    if (n > left) n = left;
    if (!n) return 0;
    memcpy(dst, temp_buf[i] + temp_pos[i], n);
    temp_pos[i] += n;
    return n;
}

void remove_all_tempfiles()
{
    for (int i = 0; i < SLOTS; i++) {
        free(temp_buf[i]);
        temp_buf[i] = nullptr;
        temp_pos[i] = temp_len[i] = temp_max[i] = temp_cap[i] = 0;
    }
    for (char*& t : own_texts) {
        free(t);
        t = nullptr;
    }
    free(own_side_file);
    own_side_file = nullptr;
}

// ---- CRC-32 of the side file

static uint32_t crc_table[256];
static bool crc_table_built;

static void build_crc_table()
{
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t c = n;
        for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        crc_table[n] = c;
    }
    crc_table_built = true;
}

static uint32_t update_crc(uint32_t crc, const uint8_t* p, uint32_t n)
{
    if (!crc_table_built) build_crc_table();
    while (n--) crc = crc_table[(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return crc;
}

// ---- input path

// Refills the chunk buffer from the current IDAT (or zTXt) chunk, moving on
// to the next IDAT chunk when this one is used up. Returns -1 when the buffer
// holds new bytes, else the byte value that stands in for missing input:
// 250 at the end of a text chunk or on a bad chunk type, 252 on a short
// read, 245 when the image data ends in a chunk of another type.
static int refill()
{
    for (;;) {
        if (ps.unread == 0) {
            if (ps.type == png_Type("zTXt")) return 250;
            int r = png_ReadCrc();
            if (!r) r = png_ReadChunkHeader();
            if (r) return r & 255;
            if (ps.type != png_Type("IDAT")) return 245;
            if (ps.unread == 0) continue;   // an empty IDAT chunk carries nothing
        }
        ps.count = png_ReadData(ps.buf, PNG_BUF_SIZE);
        ps.pos = 0;
        return ps.count ? -1 : 252;
    }
}

static int fill_buf()
{
    int r = refill();
    return r < 0 ? ps.buf[ps.pos++] : r;
}

static int next_byte()
{
    return ps.pos < ps.count ? ps.buf[ps.pos++] : fill_buf();
}

// ---- zlib wrapper

static int zlib_start()
{
    uint32_t h = (uint32_t)next_byte() << 8;
    h |= (uint32_t)next_byte();
    ps.zheader = (uint16_t)h;
    ps.adler_lo = 1;
    ps.adler_hi = 0;
    uint32_t cinfo = h >> 12;
    if (cinfo > 7 || h % 31 != 0 || ((h >> 8) & 15) != 8 || (h & 32)) return PNG_ZHEADER;
    ps.window_size = 1u << (cinfo + 8);
    ps.window = (uint8_t*)malloc(ps.window_size);
    if (!ps.window) return PNG_NOMEM;
    ps.inflated = 0;
    return 0;
}

static void zlib_end()
{
    if (!ps.window) return;
    uint32_t trailer = 0;
    for (int i = 0; i < 4; i++) trailer = trailer << 8 | (uint32_t)next_byte();
    if (trailer != ((uint32_t)ps.adler_hi << 16 | ps.adler_lo)) print_warning(1);
    free(ps.window);
    ps.window = nullptr;
}

static void update_adler(const uint8_t* p, uint32_t n)
{
    uint32_t lo = ps.adler_lo, hi = ps.adler_hi;
    while (n) {
        uint32_t k = n < 5552 ? n : 5552;
        n -= k;
        while (k--) {
            lo += *p++;
            hi += lo;
        }
        lo %= 65521;
        hi %= 65521;
    }
    ps.adler_lo = (uint16_t)lo;
    ps.adler_hi = (uint16_t)hi;
}

// ---- rows

static uint64_t line_size(uint32_t start, uint32_t step)
{
    const PngInfo* in = ps.info;
    if (in->width <= start) return 0;
    uint64_t n = (in->width - start - 1) / step;
    if (in->bit_depth < 8) return ((uint64_t)in->bit_depth * n >> 3) + 1;
    return (uint64_t)(in->bit_depth / 8) * (n + 1) * (uint64_t)in->channels;
}

static uint32_t new_line_size(uint32_t start, uint32_t step)
{
    return (uint32_t)line_size(start, step);
}

// Unfilters n bytes from src into the current row at the current column.
static void unfilter(const uint8_t* src, uint32_t n)
{
    uint8_t* cur = ps.cur_row;
    const uint8_t* prev = ps.prev_row;
    uint32_t c = ps.column, end = c + n, bpp = ps.bpp;
    uint32_t lead = end < bpp ? end : bpp;   // columns without a left neighbour
    switch (ps.filter) {
    case 1:
        for (; c < lead; c++) cur[c] = *src++;
        for (; c < end; c++) cur[c] = (uint8_t)(*src++ + cur[c - bpp]);
        break;
    case 2:
        for (; c < end; c++) cur[c] = (uint8_t)(*src++ + prev[c]);
        break;
    case 3:
        for (; c < lead; c++) cur[c] = (uint8_t)(*src++ + (prev[c] >> 1));
        for (; c < end; c++) cur[c] = (uint8_t)(*src++ + ((cur[c - bpp] + prev[c]) >> 1));
        break;
    case 4:
        for (; c < lead; c++) cur[c] = (uint8_t)(*src++ + prev[c]);
        for (; c < end; c++) {
            int a = cur[c - bpp], b = prev[c], cc = prev[c - bpp];
            int p = a + b - cc, pa = abs(p - a), pb = abs(p - b), pc = abs(p - cc);
            int pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : cc;
            cur[c] = (uint8_t)(*src++ + pred);
        }
        break;
    default:
        memcpy(cur + c, src, n);
        break;
    }
}

// Appends the finished row of depth 1, 2 or 4 to its slot, one scaled sample
// per pixel of the pass.
static int unpack_row()
{
    const PngInfo* in = ps.info;
    const uint32_t depth = (uint32_t)in->bit_depth, max = (1u << depth) - 1;
    const uint32_t start = in->interlace ? starting_col[ps.pass] : 0;
    const uint32_t step = in->interlace ? col_increment[ps.pass] : 1;
    if (in->width <= start) return 0;
    uint8_t* out;
    int r = reserve_tempfile(ps.pass, (in->width - start - 1) / step + 1, &out);
    if (r) return r;
    uint32_t bit = 0;
    for (ps.x = start; ps.x < in->width; ps.x += step, bit += depth) {
        uint32_t v = (uint32_t)ps.cur_row[bit >> 3] >> (8 - depth - (bit & 7)) & max;
        *out++ = (uint8_t)(v * 255 / max);
    }
    return 0;
}

static void next_pass()
{
    const PngInfo* in = ps.info;
    do {
        if (ps.pass < 6) ps.pass++;
        ps.row = starting_row[ps.pass];
        ps.row_size = new_line_size(starting_col[ps.pass], col_increment[ps.pass]);
    } while (ps.pass < 6 && (ps.row_size == 0 || ps.row >= in->height));
    memset(ps.prev_row, 0, ps.row_size);
}

// n more bytes of the current row are unfiltered. Once the row is complete
// it is stored, and the writer moves on to the next row or pass.
static int write_byte(uint32_t n)
{
    const PngInfo* in = ps.info;
    ps.column += n;
    if (ps.column < ps.row_size) return 0;
    int r = in->bit_depth < 8 ? unpack_row() : write_tempfile(ps.pass, ps.cur_row, ps.row_size);
    if (r) return r;
    ps.filter = 255;
    ps.column = 0;
    uint8_t* t = ps.cur_row;
    ps.cur_row = ps.prev_row;
    ps.prev_row = t;
    if (!in->interlace) {
        ps.row++;
    } else {
        ps.row += row_increment[ps.pass];
        if (ps.row >= in->height) next_pass();
    }
    return 0;
}

// ---- output path

static int flush_fail;       // a reader code that stopped the inflater from the output side
static int inflating_text;   // the stream being inflated is a zTXt text, not image data

static int flush_window(uint32_t n)
{
    const uint8_t* p = ps.window;
    update_adler(p, n);
    ps.inflated += n;
    if (inflating_text) return write_tempfile(0, p, n);
    while (n) {
        if (ps.filter == 255) {
            ps.filter = *p > 4 ? 0 : *p;
            if (*p > 4) print_warning(2);
            p++;
            n--;
            continue;
        }
        uint32_t k = ps.row_size - ps.column;
        if (k > n) k = n;
        unfilter(p, k);
        p += k;
        n -= k;
        int r = write_byte(k);
        if (r) return r;
    }
    return 0;
}

// ---- the inflater's hooks and run

static int ran_out;
static uint8_t stand_in;

static unsigned in_hook(void*, z_const unsigned char** buf)
{
    if (ps.pos < ps.count) {
        *buf = ps.buf + ps.pos;
        unsigned n = ps.count - ps.pos;
        ps.pos = ps.count;
        return n;
    }
    // Past the end of the data the stand-in byte goes to the inflater once;
    // asking again means the stream is cut short, which fails the inflater.
    if (ran_out) return 0;
    int r = refill();
    if (r < 0) {
        *buf = ps.buf;
        ps.pos = ps.count;
        return ps.count;
    }
    ran_out = 1;
    stand_in = (uint8_t)r;
    *buf = &stand_in;
    return 1;
}

static int out_hook(void*, unsigned char*, unsigned n)
{
    flush_fail = flush_window(n);
    return flush_fail != 0;
}

// Inflates one raw DEFLATE stream into the window: 0, a reader code from the
// output side, or zlib's failure made positive.
static int PNG_inflate()
{
    z_stream s;
    memset(&s, 0, sizeof s);
    int bits = 8;
    while ((1u << bits) < ps.window_size) bits++;
    int r = inflateBackInit(&s, bits, ps.window);
    if (r != Z_OK) return -r;
    ran_out = 0;
    flush_fail = 0;
    r = inflateBack(&s, in_hook, nullptr, out_hook, nullptr);
    // Input the inflater did not use goes back to the chunk buffer.
    if (s.avail_in && s.next_in != &stand_in) ps.pos = (uint32_t)(s.next_in - ps.buf);
    inflateBackEnd(&s);
    if (flush_fail) return flush_fail;
    if (r == Z_STREAM_END) return 0;
    return r < 0 ? -r : r;
}

// ---- image data

static bool fits(uint64_t bytes, uint64_t cap)
{
    return bytes <= cap && bytes < (1ull << 31);
}

// Refuses, before anything is decoded, a picture whose rows, per-slot data or
// pixel buffer cannot be held. A picture without pixels is the invalid
// picture that validate_image would find at the end.
static int check_sizes()
{
    const PngInfo* in = ps.info;
    const uint64_t cap = png_Program.slot_size;
    if (!in->width || !in->height) return PNG_INVALID;
    if (in->width >= (1u << 31) || in->height >= (1u << 31)) return PNG_FORMAT;
    if (!fits(line_size(0, 1), cap)) return PNG_FORMAT;
    uint64_t out_bpp = (uint64_t)in->channels * (in->bit_depth == 16 ? 2 : 1);
    if (!fits(out_bpp * in->width * in->height, 1ull << 31)) return PNG_FORMAT;
    int passes = in->interlace ? 7 : 1;
    for (int p = 0; p < passes; p++) {
        uint32_t sr = in->interlace ? starting_row[p] : 0, sc = in->interlace ? starting_col[p] : 0;
        uint32_t ri = in->interlace ? row_increment[p] : 1, ci = in->interlace ? col_increment[p] : 1;
        if (in->height <= sr || in->width <= sc) continue;
        uint64_t rows = (in->height - sr - 1) / ri + 1;
        uint64_t per_row = in->bit_depth < 8 ? (in->width - sc - 1) / ci + 1 : line_size(sc, ci);
        if (!fits(rows * per_row, cap)) return PNG_FORMAT;
    }
    return 0;
}

static int repack_tempfiles()
{
    PngInfo* in = ps.info;
    const uint32_t out_bpp = (uint32_t)in->channels * (in->bit_depth == 16 ? 2 : 1);
    const size_t row_bytes = (size_t)out_bpp * in->width;
    uint8_t* pixels = (uint8_t*)calloc(row_bytes * in->height, 1);
    if (!pixels) return PNG_NOMEM;
    if (!in->interlace) {
        open_tempfile(0);
        read_tempfile(0, pixels, (uint32_t)(row_bytes * in->height));
    } else {
        for (int i = 0; i < 7; i++) open_tempfile(i);
        uint8_t* out = pixels;
        for (uint32_t y = 0; y < in->height; y++)
            for (uint32_t x = 0; x < in->width; x++, out += out_bpp)
                read_tempfile(interlace_pattern[y & 7][x & 7], out, out_bpp);
    }
    in->pixels = pixels;
    return 0;
}

static int decode_rows()
{
    PngInfo* in = ps.info;
    for (int i = 0; i < (in->interlace ? 7 : 1); i++) create_tempfile(i);
    ps.row_size = new_line_size(0, in->interlace ? 8 : 1);
    int r = PNG_inflate();
    return r ? r : repack_tempfiles();
}

int decode_IDAT()
{
    PngInfo* in = ps.info;
    if (in->palette_used && in->palette_count == 0) {
        print_warning(3);
        in->colour = 0;
        in->palette_used = 0;
    }
    ps.idat_seen = 1;
    int r = check_sizes();
    if (r) return r;
    ps.bpp = (uint32_t)((in->bit_depth < 8 ? 1 : in->bit_depth / 8) * in->channels);
    uint32_t full = new_line_size(0, 1);
    ps.cur_row = (uint8_t*)calloc(full, 1);
    ps.prev_row = (uint8_t*)calloc(full, 1);
    ps.column = ps.pass = ps.row = 0;
    ps.filter = 255;
    ps.count = ps.pos = 0;
    if (!ps.cur_row || !ps.prev_row) r = PNG_NOMEM;
    if (!r) r = zlib_start();
    if (!r) r = decode_rows();
    free(ps.cur_row);
    free(ps.prev_row);
    ps.cur_row = ps.prev_row = nullptr;
    zlib_end();
    return r;
}

// ---- texts and the side file

static int keyword_index(const uint8_t* key)
{
    for (int i = 0; i < 5; i++)
        if (!strncmp((const char*)key, keyword_table[i], 80)) return i;
    return -1;
}

static void set_text(int i, char* text)
{
    free(own_texts[i]);
    own_texts[i] = text;
    ps.info->texts[i] = text;
}

// tEXt: every byte after the keyword's NUL, to the end of the chunk.
static int read_plain_text(int slot)
{
    size_t len = ps.count - ps.pos, cap = len + 1;
    char* text = (char*)malloc(cap);
    if (!text) return PNG_NOMEM;
    memcpy(text, ps.buf + ps.pos, len);
    while (ps.unread) {
        if (cap - len < PNG_BUF_SIZE + 1) {
            cap = cap * 2 + PNG_BUF_SIZE;
            char* grown = (char*)realloc(text, cap);
            if (!grown) {
                free(text);
                return PNG_NOMEM;
            }
            text = grown;
        }
        uint32_t n = png_ReadData((uint8_t*)text + len, PNG_BUF_SIZE);
        if (!n) break;
        len += n;
    }
    text[len] = 0;
    set_text(slot, text);
    return 0;
}

// zTXt: method byte 0, then a zlib stream that ends with the chunk.
static int read_packed_text(int slot)
{
    if (next_byte() != 0) return PNG_FORMAT;
    create_tempfile(0);
    if (zlib_start()) return 0;   // no usable zlib stream: the text is skipped
    inflating_text = 1;
    int r = PNG_inflate();
    inflating_text = 0;
    zlib_end();
    if (r < 0) return r;
    char* text = (char*)malloc(temp_len[0] + 1);
    if (!text) return PNG_NOMEM;
    if (temp_len[0]) memcpy(text, temp_buf[0], temp_len[0]);
    text[temp_len[0]] = 0;
    set_text(slot, text);
    return 0;
}

int decode_text()
{
    ps.count = png_ReadData(ps.buf, PNG_BUF_SIZE);
    ps.pos = 0;
    const uint8_t* nul = (const uint8_t*)memchr(ps.buf, 0, ps.count);
    int slot = nul ? keyword_index(ps.buf) : -1;
    if (slot < 0) return png_Program.keep_extras ? copy_unknown_chunk_data() : 0;
    ps.pos = (uint32_t)(nul - ps.buf) + 1;
    return ps.type == png_Type("tEXt") ? read_plain_text(slot) : read_packed_text(slot);
}

static void put_be32(uint8_t* p, uint32_t v)
{
    p[0] = (uint8_t)(v >> 24);
    p[1] = (uint8_t)(v >> 16);
    p[2] = (uint8_t)(v >> 8);
    p[3] = (uint8_t)v;
}

// Writes the current chunk (length, type, data, CRC) to the open side file.
static int append_chunk(FILE* out)
{
    uint8_t head[8];
    put_be32(head, ps.count + ps.unread);
    put_be32(head + 4, ps.type);
    uint32_t crc = update_crc(0xFFFFFFFFu, head + 4, 4);
    if (fwrite(head, 1, 8, out) != 8) return PNG_SIDEFILE;
    uint32_t n = ps.count;
    for (;;) {
        crc = update_crc(crc, ps.buf, n);
        if (fwrite(ps.buf, 1, n, out) != n) return PNG_SIDEFILE;
        if (!ps.unread || !(n = png_ReadData(ps.buf, PNG_BUF_SIZE))) break;
    }
    ps.count = 0;
    uint8_t tail[4];
    put_be32(tail, ~crc);
    return fwrite(tail, 1, 4, out) == 4 ? 0 : PNG_SIDEFILE;
}

int copy_unknown_chunk_data()
{
    PngInfo* in = ps.info;
    if (!in->side_file) {
        own_side_file = strdup("pngextra.tmp");
        if (!own_side_file) return PNG_NOMEM;
        in->side_file = own_side_file;
    }
    if (!png_Program.side_file) return 0;
    FILE* out = fopen(in->side_file, "ab");
    if (!out) return PNG_SIDEFILE;
    int r = append_chunk(out);
    if (fclose(out) != 0 && !r) r = PNG_SIDEFILE;
    return r;
}
