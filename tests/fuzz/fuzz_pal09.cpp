// libFuzzer target for the palette reader of version 0.9: pal_Read on
// arbitrary bytes fills the whole palette with the bytes it was given (the
// first 768 of them) and zeros after them, and never reads past them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f) return 0;
    GfxPal pal;
    memset(&pal, 0xAB, sizeof pal);
    int n = pal_Read(f, &pal);
    fclose(f);
    size_t want = size < sizeof pal ? size : sizeof pal;
    const uint8_t* bytes = &pal.rgb[0][0];
    if ((size_t)n != want || memcmp(bytes, data, want) != 0) abort();
    for (size_t i = want; i < sizeof pal; i++)
        if (bytes[i]) abort();
    return 0;
}
