// Layer: the black image that stands in for a missing stream parameter, and
// the stream form of plg_Parse that makes it. Apart from the value plug-ins
// so that a program without images links the value side alone.
#include "gfx.h"
#include "morvek.h"
#include "plugin.h"

Layer::Layer(PlugIn* next) : Stream(next), image(nullptr), replaced(nullptr) {}

Layer::Layer(Script* s, PlugIn* next) : Stream(s, next), image(nullptr), replaced(nullptr) {}

Gfx* Layer::Plug(int w, int h)
{
    if (!image) return image = gfx_Init(w, h);
    if (image->width == w && image->height == h) return image;
    Gfx* scaled = gfx_Init(w, h);
    gfx_Resize(image, scaled);
    if (replaced) gfx_Done(replaced);
    replaced = image;
    return image = scaled;
}

Layer::~Layer()
{
    if (image) gfx_Done(image);
    if (replaced) gfx_Done(replaced);
}

PlugIn* Script::plg_Parse(const char* key)
{
    PlugIn* p = Parse(key);
    return p ? p : (owned = new Layer(owned));
}
