// libFuzzer target for the PNG reader: read_PNG on arbitrary bytes must end
// with a code, and on success hand out a pixel buffer of the size its header
// promises. The side file it may write in the working directory is removed
// after every input so it cannot grow over a run.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "lib_png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f) return 0;
    PngInfo info;
    int code = read_PNG(f, &info);
    fclose(f);
    if (code == 0) {
        size_t n = (size_t)info.width * info.height * info.channels * (info.bit_depth == 16 ? 2 : 1);
        volatile uint8_t last = info.pixels[n - 1];
        (void)last;
    }
    free(info.pixels);
    remove_all_tempfiles();
    unlink("pngextra.tmp");
    return 0;
}
