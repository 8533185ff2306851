// libpng as the reference decoder of the reader's tests and benchmark:
// reads from memory, unpacks depths below 8 to one byte per sample and
// scales them, keeps palette indices and 16-bit samples as stored.
#include "png_reference.h"

#include <png.h>

#include <cstring>

namespace {
struct MemReader {
    const std::vector<uint8_t>* file;
    size_t pos;
};
}

static void read_mem(png_structp p, png_bytep dst, png_size_t n)
{
    MemReader* m = (MemReader*)png_get_io_ptr(p);
    if (n > m->file->size() - m->pos) png_error(p, "end of file");
    memcpy(dst, m->file->data() + m->pos, n);
    m->pos += n;
}

static void quiet(png_structp, png_const_charp) {}

static bool decode(png_structp p, png_infop info, std::vector<uint8_t>& pixels)
{
    if (setjmp(png_jmpbuf(p))) return false;
    png_read_info(p, info);
    int depth = png_get_bit_depth(p, info);
    png_set_packing(p);
    png_set_interlace_handling(p);
    png_read_update_info(p, info);
    uint32_t h = png_get_image_height(p, info);
    size_t row_bytes = png_get_rowbytes(p, info);
    pixels.assign(row_bytes * h, 0);
    std::vector<png_bytep> rows(h);
    for (uint32_t y = 0; y < h; y++) rows[y] = pixels.data() + y * row_bytes;
    png_read_image(p, rows.data());
    png_read_end(p, nullptr);
    if (depth < 8)
        for (uint8_t& v : pixels) v = (uint8_t)(v * 255 / ((1 << depth) - 1));
    return true;
}

bool png_ReferenceDecode(const std::vector<uint8_t>& file, std::vector<uint8_t>& pixels)
{
    png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet, quiet);
    png_infop info = png_create_info_struct(p);
    MemReader m = {&file, 0};
    png_set_read_fn(p, &m, read_mem);
    bool ok = decode(p, info, pixels);
    png_destroy_read_struct(&p, &info, nullptr);
    return ok;
}
