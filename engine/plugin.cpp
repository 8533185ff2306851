// Plug-in base classes, the number plug-in Constant and the request guard.
// Built by every engine version against its own Script; the keyword form of
// Constant, Layer and the fatal exits live in files of their own, since
// version 0.9 keeps only some of them.
#include "plugin.h"

#include "fatal.h"
#include "morvek.h"

PlugIn::PlugIn(Script* s, PlugIn* next) : script(s), next(next)
{
    if (s) s->plugin = this;
}

PlugIn::PlugIn(PlugIn* next) : script(nullptr), next(next) {}

PlugIn::~PlugIn()
{
    delete next;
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
