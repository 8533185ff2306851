// Fuzz target: a data pack of arbitrary bytes, its directory loaded, every
// entry looked up by its own name and in upper case, each member read and
// loaded as a picture.
// Packs that dat_Init refuses (it ends the program) are skipped here; the
// unit tests cover those refusals.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "dat.h"
#include "gfx.h"

static bool directory_Fits(const uint8_t* data, size_t size)
{
    if (size < 4) return false;
    int32_t count;
    memcpy(&count, data, 4);
    return count >= 0 && (uint64_t)count * 20 <= size - 4;
}

static void read_Member(const char* name)
{
    FILE* f = dat_OpenFile(name);
    if (!f) return;
    char buf[256];
    while (fread(buf, 1, sizeof buf, f) == sizeof buf) {
    }
    fclose(f);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!directory_Fits(data, size)) return 0;
    static bool quiet = freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    dat_InitMemory("fuzz.dat", data, (long)size);
    for (int i = 0; i < dat_Size && i < 64; i++) {
        char name[17] = {};
        memcpy(name, dat_Files[i].name, 16);
        read_Member(name);
        if (Gfx* g = gfx_Load(name)) gfx_Done(g);
        for (char* c = name; *c; c++)
            if (*c >= 'a' && *c <= 'z') *c = char(*c - 32);
        read_Member(name);
        dat_NextOffset(dat_GetOffset(name));
    }
    return 0;
}
