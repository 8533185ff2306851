// Fuzz target: a bitmap font of arbitrary bytes read by the Text plug-in's
// font reader, once to the end of the data and once with a byte limit taken
// from the data's first byte; every glyph read is freed again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "text.h"

static void read_Once(const uint8_t* data, size_t size, long limit)
{
    FILE* f = fmemopen((void*)data, size, "rb");
    if (!f) return;
    int blank, height;
    unsigned char widths[256];
    unsigned char* glyphs[256];
    if (text_ReadFont(f, limit, &blank, &height, widths, glyphs))
        for (unsigned char* g : glyphs) free(g);
    else
        for (unsigned char* g : glyphs)
            if (g) abort();   // a refused font keeps nothing
    fclose(f);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    read_Once(data, size, -1);
    read_Once(data, size, (long)(size * data[0] / 255));
    return 0;
}
