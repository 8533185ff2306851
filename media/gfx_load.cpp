// Picture loading: a PNG member of the data pack becomes a grey Gfx. Colours
// weigh (307 R + 600 G + 117 B) >> 10; palette pictures look their index up
// first. Grey pictures keep their level, alpha is dropped, and 16-bit
// samples give their high byte. Every path releases the reader's buffers and
// slots; a picture that cannot be had gives null.
#include <cstdlib>

#include "dat.h"
#include "gfx.h"
#include "lib_png.h"

static unsigned char weigh_Rgb(unsigned r, unsigned g, unsigned b)
{
    return (unsigned char)((307 * r + 600 * g + 117 * b) >> 10);
}

// Two malloc blocks, as gfx_Init makes them, but null instead of a fatal exit.
static Gfx* new_Image(uint32_t w, uint32_t h)
{
    if (w > 0x7FFFFFFF || h > 0x7FFFFFFF || (uint64_t)w * h > 0x7FFFFFFF) return nullptr;
    Gfx* img = (Gfx*)malloc(sizeof(Gfx));
    if (!img) return nullptr;
    img->pixels = (unsigned char*)malloc((size_t)w * h);
    if (!img->pixels) {
        free(img);
        return nullptr;
    }
    img->width = (int)w;
    img->height = (int)h;
    return img;
}

static void to_Grey(const PngInfo* info, unsigned char* out)
{
    const int step = info->bit_depth == 16 ? 2 : 1;   // the high byte comes first
    const int stride = step * info->channels;
    const size_t n = (size_t)info->width * info->height;
    const unsigned char* p = info->pixels;
    for (size_t i = 0; i < n; i++, p += stride) {
        if (info->channels >= 3) {
            out[i] = weigh_Rgb(p[0], p[step], p[2 * step]);
        } else if (info->palette_used) {
            // The reader scales indices of depths 1, 2 and 4 to 0..255 as it
            // does grey levels; the palette wants the index itself.
            const uint8_t* c = info->palette[info->bit_depth < 8 ? p[0] / (255 / ((1 << info->bit_depth) - 1)) : p[0]];
            out[i] = weigh_Rgb(c[0], c[1], c[2]);
        } else {
            out[i] = p[0];
        }
    }
}

Gfx* gfx_Load(const char* name)
{
    PngInfo* info = (PngInfo*)calloc(1, sizeof(PngInfo));
    if (!info) return nullptr;
    Gfx* img = nullptr;
    FILE* f = dat_OpenFile(name);
    if (f) {
        int r = read_PNG(f, info);
        fclose(f);
        if (r == 0 && validate_image(info) == 0) img = new_Image(info->width, info->height);
        if (img) to_Grey(info, img->pixels);
    }
    free(info->pixels);
    free(info);
    remove_all_tempfiles();
    return img;
}
