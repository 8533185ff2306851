// libFuzzer target for the PNG reader as the version 0.9 program builds it:
// 1048576-byte slots, and chunks that version 0.7 appends to the side file
// consumed without any file. read_PNG on arbitrary bytes must end
// with a code, and on success hand out a pixel buffer of the size its header
// promises, which the conversion that textures and sprites share turns into
// one byte per pixel; no input may leave a side file behind.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gfx.h"
#include "lib_png.h"
#include "lib_pngi.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (png_Program.slot_size != 1048576 || png_Program.side_file || !png_Program.keep_extras) abort();
    return 0;
}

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
        std::vector<uint8_t> bytes((size_t)info.width * info.height);
        gfx_Convert(&info, bytes.data());
    }
    free(info.pixels);
    remove_all_tempfiles();
    if (access("pngextra.tmp", F_OK) == 0) abort();
    return 0;
}
