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
    exit(1);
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

// Deep enough for any real graph; a shared cycle without a feedback plug-in
// reaches it at once.
static const int kMaxRequestDepth = 1000;
static int request_depth = 0;

static void enter_Request(PlugIn* p)
{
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
    exit(1);
}

void* plg_Alloc(unsigned long size)
{
    void* p = malloc(size ? size : 1);
    if (!p) plg_Fatal("out of memory (%lu bytes)", size);
    return p;
}
