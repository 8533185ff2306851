// Plug-in base classes, the number plug-in Constant and the request guard.
// Built by every engine version against its own Script; the keyword form of
// Constant, Layer and the fatal exits live in files of their own, since
// version 0.9 keeps only some of them.
#include "plugin.h"

#include <cstdio>

#include "chain.h"
#include "fatal.h"
#include "morvek.h"

PlugIn::PlugIn(Script* s, PlugIn* next) : script(s), next(next)
{
    if (s) s->plugin = this;
}

PlugIn::PlugIn(PlugIn* next) : script(nullptr), next(next) {}

// The older members of the chain go one by one, newest first, so a chain
// of any length (a switch with many absent entries, a fresh declaration
// looked up often) needs no deeper stack.
PlugIn::~PlugIn()
{
    delete_Older(next, &PlugIn::next);
}

Gfx* Value::Plug(int, int)
{
    Error("stream request on value plugin");
}

float Stream::Plug()
{
    Error("value request on stream plugin");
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

// Deep enough for any real graph; a shared cycle without a feedback plug-in
// reaches it at once.
static const int kMaxRequestDepth = 1000;
static int request_depth = 0;
// Requests made since the enclosing request began: nothing is cached, so
// declarations that each ask the one before several times multiply them
// with every level.
static long requests = 0;
// Pixels those requests asked for, likewise.
static long long pixels = 0;
long long plg_MaxFramePixels = 64LL << 24;

// Ends a graph that nests or multiplies its requests without end.
[[noreturn]] static void stop_Requests(PlugIn* p, const char* message)
{
    request_depth = 0;
    requests = 0;
    pixels = 0;
    if (p->script) p->Error(message);
    plg_Fatal("%s", message);
}

static void enter_Request(PlugIn* p)
{
    if (request_depth == 0) {
        plg_Frame++;
        requests = 0;
        pixels = 0;
    }
    if (++request_depth > kMaxRequestDepth)
        stop_Requests(p, "requests nest without end: a cycle needs a loop or window");
    if (++requests > plg_MaxRequests) {
        char message[160];
        snprintf(message, sizeof message,
                 "one frame makes more than %ld requests: declarations ask each other too often", plg_MaxRequests);
        stop_Requests(p, message);
    }
}

float plg_Value(PlugIn* p)
{
    enter_Request(p);
    float v = p->Plug();
    request_depth--;
    return v;
}

void plg_CountPixels(PlugIn* p, long long area)
{
    if (area > plg_MaxFramePixels - pixels) {
        char message[160];
        snprintf(message, sizeof message,
                 "one frame asks for more than %lld pixels: declarations ask each other for too much",
                 plg_MaxFramePixels);
        stop_Requests(p, message);
    }
    pixels += area;
}

Gfx* plg_Stream(PlugIn* p, int w, int h)
{
    enter_Request(p);
    plg_CountPixels(p, w > 0 && h > 0 ? (long long)w * h : 0);
    Gfx* g = p->Plug(w, h);
    request_depth--;
    return g;
}

void plg_ResetRequests()
{
    request_depth = 0;
    requests = 0;
    pixels = 0;
}
