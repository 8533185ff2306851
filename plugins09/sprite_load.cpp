// Sprite animations, the file side: a sprite picture is a one-channel PNG
// file opened with dat_OpenFile, whose bytes are taken as gfx_Load takes
// them (palette indices, 16-bit samples by their high byte), so a sprite
// shows the colours of a texture loaded from the same file. An animation
// file names its pictures, which are opened relative to the current
// directory. Kept apart from the drawing so that what only reads from
// memory needs no picture loading.
#include <cstdint>
#include <cstdlib>

#include "dat.h"
#include "gfx.h"
#include "lib_png.h"
#include "sprite.h"

Sprite* spr_Load(const char* name)
{
    PngInfo* info = (PngInfo*)calloc(1, sizeof(PngInfo));
    if (!info) return NULL;
    Sprite* s = NULL;
    FILE* f = dat_OpenFile(name);
    if (f) {
        int r = read_PNG(f, info);
        fclose(f);
        bool usable = r == 0 && validate_image(info) == 0 && info->channels == 1 &&
                      info->width <= INT32_MAX && info->height <= INT32_MAX;
        if (usable) s = spr_Init((int)info->width, (int)info->height);
        if (s) gfx_Convert(info, s->pixels);
    }
    free(info->pixels);
    free(info);
    remove_all_tempfiles();
    return s;
}

Animation* ani_Load(const char* path)
{
    FILE* f = fopen(path, "rb");
    if (!f) return NULL;
    Animation* anim = ani_Read(f, spr_Load);
    fclose(f);
    return anim;
}
