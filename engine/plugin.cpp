// Plug-in base classes, the default plug-ins Constant and Layer, and the
// fatal exits.
#include "plugin.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "fatal.h"
#include "morvek.h"
#include "musicapi.h"
#include "video.h"

PlugIn::PlugIn(Script* s, PlugIn* next) : script(s), next(next)
{
    if (s) s->plugin = this;
}

PlugIn::PlugIn(PlugIn* next) : script(nullptr), next(next) {}

PlugIn::~PlugIn()
{
    delete next;
}

void PlugIn::Error(const char* message)
{
    MUSIC_done();
    video_Done();
    printf("\n\n");
    if (script) plg_Printf(" -> %s:%s(%s) ", script->label, script->type, script->params);
    printf("-> Error: %s !\n", message);
    fflush(stdout);
    plg_Exit(1);
}

Gfx* Value::Plug(int, int)
{
    Error("stream request on value plugin");
}

float Stream::Plug()
{
    Error("value request on stream plugin");
}

Constant::Constant(Script* s, PlugIn* next) : Value(s, next)
{
    k = s->num_Parse(" k=", 0);
}

Constant::Constant(Script* s, PlugIn* next, const char* key) : Value(next)
{
    k = s->num_Parse(key, 0);
}

Constant::Constant(PlugIn* next, float k) : Value(next), k(k) {}

float Constant::Plug()
{
    return k;
}

unsigned plg_Frame = 0;

ImageSet::~ImageSet()
{
    for (const Kept& k : kept) gfx_Done(k.image);
}

Gfx* ImageSet::take(int w, int h, const Gfx* keep)
{
    std::erase_if(kept, [&](const Kept& k) {
        bool stale = k.frame + 1 < plg_Frame && k.image != keep;
        if (stale) gfx_Done(k.image);
        return stale;
    });
    for (Kept& k : kept)
        if (k.image->width == w && k.image->height == h) {
            k.frame = plg_Frame;
            return k.image;
        }
    kept.push_back({gfx_Init(w, h), plg_Frame});
    return kept.back().image;
}

void ImageSet::adopt(Gfx* g)
{
    kept.push_back({g, plg_Frame});
}

Layer::Layer(PlugIn* next) : Stream(next), image(nullptr) {}

Layer::Layer(Script* s, PlugIn* next) : Stream(s, next), image(nullptr) {}

// A new size gets the current contents rescaled into the image kept for it.
Gfx* Layer::Plug(int w, int h)
{
    Gfx* g = images.take(w, h, image);
    if (image && g != image) gfx_Resize(image, g);
    return image = g;
}

// Deep enough for any real graph; a shared cycle without a feedback plug-in
// reaches it at once.
static const int kMaxRequestDepth = 1000;
static int request_depth = 0;

static void enter_Request(PlugIn* p)
{
    if (request_depth == 0) plg_Frame++;
    if (++request_depth > kMaxRequestDepth) {
        request_depth = 0;
        if (p->script)
            p->Error("requests nest without end: a cycle needs a loop or window");
        plg_Fatal("requests nest without end: a cycle needs a loop or window");
    }
}

float plg_Value(PlugIn* p)
{
    enter_Request(p);
    float v = p->Plug();
    request_depth--;
    return v;
}

Gfx* plg_Stream(PlugIn* p, int w, int h)
{
    enter_Request(p);
    Gfx* g = p->Plug(w, h);
    request_depth--;
    return g;
}

void plg_Fatal(const char* format, ...)
{
    char message[256];
    va_list ap;
    va_start(ap, format);
    vsnprintf(message, sizeof message, format, ap);
    va_end(ap);
    MUSIC_done();
    video_Done();
    printf("-> Error: %s !\n", message);
    fflush(stdout);
    plg_Exit(1);
}

void (*plg_ExitHook)(int code) = nullptr;

void plg_Exit(int code)
{
    if (plg_ExitHook) {
        request_depth = 0;
        plg_ResetNesting();
        plg_ExitHook(code);
    }
    exit(code);
}

void* plg_Alloc(unsigned long size)
{
    void* p = malloc(size ? size : 1);
    if (!p) plg_Fatal("out of memory (%lu bytes)", size);
    return p;
}
