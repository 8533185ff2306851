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
// plug-ins drew into it, into the image kept for the new size. An empty
// request (a mirror driven past its image's height asks for no rows) gets
// an empty image that does not become the current one: rescaled from it,
// every later size would be black for the rest of the show.
Gfx* Texture::Plug(int w, int h)
{
    if (w == 0 || h == 0) return pictures.take(w, h, picture);
    Gfx* g = pictures.take(w, h, picture);
    if (g != picture) gfx_Resize(picture, g);
    return picture = g;
}
