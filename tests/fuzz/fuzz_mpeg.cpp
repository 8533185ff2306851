// Fuzz target: arbitrary bytes as a video stream, opened, decoded for a few
// pictures into a buffer of the reported size (or, by the first byte's low
// bit, a smaller one, as when another video holds the decoder) and closed.
// Streams declaring pictures above 256 by 256 are skipped: they only make
// the decoder slow, and the layer's logic is the same at every size.
// The input goes into an in-memory file (memfd) that the frame source opens
// by its /proc path, so its own opening and reading code runs, without disk.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "mpeg.h"

static bool small_Pictures(const uint8_t* d, size_t size)
{
    for (size_t i = 0; i + 6 < size; i++)
        if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1 && d[i + 3] == 0xB3) {
            int w = d[i + 4] << 4 | d[i + 5] >> 4, h = (d[i + 5] & 15) << 8 | d[i + 6];
            if (w > 256 || h > 256) return false;
        }
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!small_Pictures(data, size)) return 0;
    static int fd = memfd_create("fuzz.m1v", 0);
    static std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != (ssize_t)size) return 0;
    int w = 0, h = 0;
    if (!MPEG_Open(path.c_str(), 0, &w, &h)) return 0;
    if (size > 0 && (data[0] & 1)) {
        w /= 2;
        h /= 3;
    }
    std::vector<unsigned char> frame((size_t)w * h + 1);
    for (int i = 0; i < 12 && MPEG_Run(frame.data(), w, h); i++) {
    }
    MPEG_Close();
    return 0;
}
