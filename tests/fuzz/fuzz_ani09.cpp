// Fuzz target: an animation file of arbitrary bytes read from memory by
// ani_Read, its sprite pictures taken from a fixed set by name ("a.png" to
// "d.png"; any other name is missing). An animation that loads is drawn at
// three times into a small image, so positions, angles and hide flags from
// the data go through spr_Draw's clipping, and is freed again.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "sprite.h"

static Sprite* fixed_Picture(const char* file)
{
    static const int sizes[4][2] = {{1, 1}, {10, 6}, {3, 7}, {16, 16}};
    if (strlen(file) != 5 || file[0] < 'a' || file[0] > 'd' || strcmp(file + 1, ".png")) return nullptr;
    const int* wh = sizes[file[0] - 'a'];
    Sprite* s = spr_Init(wh[0], wh[1]);
    for (int i = 0; i < wh[0] * wh[1]; i++) s->pixels[i] = (unsigned char)(i * 7);
    return s;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;   // fmemopen refuses an empty buffer
    FILE* f = fmemopen((void*)data, size, "rb");
    if (!f) return 0;
    Animation* anim = ani_Read(f, fixed_Picture);
    fclose(f);
    if (!anim) return 0;
    static unsigned char pixels[64 * 48];
    Gfx image{};
    image.w = 64;
    image.h = 48;
    image.pixels = pixels;
    for (float t : {0.0f, anim->keys * 0.37f, (float)anim->keys}) ani_Draw(anim, -5, 3, t, &image);
    ani_Done(anim);
    return 0;
}
