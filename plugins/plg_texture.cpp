#include "plg_texture.h"

Texture::Texture(Script* s, PlugIn* next) : Stream(s, next), picture(nullptr)
{
    plg_Trace(s);
    char* name = s->str_Parse(" in=");
    picture = gfx_Load(name);
    if (!picture) Script::Error("texture '%s' not found", name);
    pictures.adopt(picture);
    plg_Printf("-> (%s)\n", name);
}

// Each change of size rescales the current image, with whatever later
// plug-ins drew into it, into the image kept for the new size.
Gfx* Texture::Plug(int w, int h)
{
    Gfx* g = pictures.take(w, h, picture);
    if (g != picture) gfx_Resize(picture, g);
    return picture = g;
}
