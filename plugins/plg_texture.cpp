#include "plg_texture.h"

Texture::Texture(Script* s, PlugIn* next) : Stream(s, next), picture(nullptr), replaced(nullptr)
{
    plg_Trace(s);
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

// A texture whose picture was not found has none (a test may go on past the
// error and delete the scene).
Texture::~Texture()
{
    if (picture) gfx_Done(picture);
    if (replaced) gfx_Done(replaced);
}
