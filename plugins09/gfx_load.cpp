// Picture loading of version 0.9: a PNG picture from a plain file becomes an
// image in a display surface. Its bytes are palette indices for the show's
// palette files: one-channel pictures keep their values (palette pictures
// of depths 1, 2 and 4 their index, which the reader hands out scaled like
// a grey level), RGB pictures weigh (307 R + 600 G + 117 B) >> 10, 16-bit
// samples give their high byte, and pictures with alpha are not converted:
// they keep the new surface's pixels. Every path releases the reader's
// buffers and slots; a file that cannot be opened or read as a PNG gives
// null.
#include <cstdlib>

#include "dat.h"
#include "gfx.h"
#include "lib_png.h"

FILE* dat_OpenFile(const char* name)
{
    return fopen(name, "rb");
}

static unsigned char index_Of(const PngInfo* info, unsigned char v)
{
    if (!info->palette_used || info->bit_depth >= 8) return v;
    return (unsigned char)(v / (255 / ((1 << info->bit_depth) - 1)));
}

void gfx_Convert(const PngInfo* info, unsigned char* out)
{
    const int step = info->bit_depth == 16 ? 2 : 1;   // the high byte comes first
    const size_t n = (size_t)info->width * info->height;
    const unsigned char* p = info->pixels;
    if (info->channels == 1) {
        for (size_t i = 0; i < n; i++, p += step) out[i] = index_Of(info, p[0]);
    } else if (info->channels == 3) {
        for (size_t i = 0; i < n; i++, p += 3 * step)
            out[i] = (unsigned char)((307 * p[0] + 600 * p[step] + 117 * p[2 * step]) >> 10);
    }
}

Gfx* gfx_Load(const char* path)
{
    PngInfo* info = (PngInfo*)calloc(1, sizeof(PngInfo));
    if (!info) return nullptr;
    Gfx* img = nullptr;
    FILE* f = fopen(path, "rb");
    if (f) {
        int r = read_PNG(f, info);
        fclose(f);
        // gfx_Init always gives pixels: an image too large for the console
        // ends the program there.
        if (r == 0) img = gfx_Init((int)info->width, (int)info->height);
        if (img) gfx_Convert(info, img->pixels);
    }
    free(info->pixels);
    free(info);
    remove_all_tempfiles();
    return img;
}
