// Layer: the black image that stands in for a missing stream parameter, and
// the stream form of plg_Parse that makes it. Apart from the value plug-ins
// so that a program without images links the value side alone.
#include "gfx.h"
#include "morvek.h"
#include "plugin.h"

Layer::Layer(PlugIn* next) : Stream(next), image(nullptr) {}

Layer::Layer(Script* s, PlugIn* next) : Stream(s, next), image(nullptr) {}

// A new size gets the current contents rescaled into the image kept for it.
Gfx* Layer::Plug(int w, int h)
{
    Gfx* g = images.take(w, h, image);
    if (image && g != image) gfx_Resize(image, g);
    return image = g;
}

PlugIn* Script::plg_Parse(const char* key)
{
    PlugIn* p = Parse(key);
    return p ? p : (owned = new Layer(owned));
}
