// Fuzz target: a mesh member of arbitrary bytes. What vec_Read accepts is
// drawn in a shading mode picked from the input's length, into a small
// image, so that wild vertices (huge, behind or next to the eye) go through
// the projection and every filler.
#include <cstdint>
#include <cstdio>

#include "object.h"

static Gfx* screen;
static Gfx* tex;
static Gfx* bump;

static void setup()
{
    screen = gfx_Init(64, 48);
    tex = gfx_Init(256, 256);
    Gfx* h = gfx_Init(256, 256);
    for (int i = 0; i < 65536; i++) {
        tex->pixels[i] = (unsigned char)(i * 7);
        h->pixels[i] = (unsigned char)((i >> 3) ^ (i >> 11));
    }
    bump = vec_BumpTable(h);
    gfx_Done(h);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!screen) setup();
    if (size == 0) return 0;
    FILE* f = fmemopen((void*)data, size, "rb");
    if (!f) return 0;
    VecObject* o = vec_Read(f);
    fclose(f);
    if (!o) return 0;
    int mode = (int)(size % 11);   // 10: a value outside the modes
    run_Object(o, 128, mode, 3, -2, 40, 255, 255, 200, 0.4f, 1.1f, -0.3f, size & 16 ? bump : nullptr, tex, screen);
    vec_Done(o);
    return 0;
}
