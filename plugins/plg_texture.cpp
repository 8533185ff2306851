#include "plg_texture.h"

Texture::Texture(Script* s, PlugIn* next) : Stream(s, next), replaced(nullptr)
{
    plg_Printf(" -> %s:%s(%s) ", s->label, s->type, s->params);
    char* name = s->str_Parse(" in=");
    picture = gfx_Load(name);
    if (!picture) Script::Error("texture '%s' not found", name);
    plg_Printf("-> (%s)\n", name);
}

Gfx* Texture::Plug(int w, int h)
{
    if (picture->width == w && picture->height == h) return picture;
    Gfx* scaled = gfx_Init(w, h);
    gfx_Resize(picture, scaled);
    if (replaced) gfx_Done(replaced);
    replaced = picture;
    return picture = scaled;
}

Texture::~Texture()
{
    gfx_Done(picture);
    if (replaced) gfx_Done(replaced);
}
