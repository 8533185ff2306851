// The type keywords of version 0.9 scenes and the plug-in classes they build,
// in the order the factory tests them, and how "constant" reads its k=.
#include <cstring>

#include "blender.h"
#include "fork.h"
#include "key.h"
#include "loop.h"
#include "mirror.h"
#include "mixer.h"
#include "morvek.h"
#include "oscilator.h"
#include "path.h"
#include "plg_texture.h"
#include "screen.h"
#include "shift.h"
#include "window.h"

// Keyword "constant": its k= is a value parameter, asked once, here. A number
// or a label behaves as in version 0.7; an expression is compiled and keeps
// the value it had then.
Constant::Constant(Script* s, PlugIn* next) : Value(s, next)
{
    k = plg_Value(s->plg_Parse(" k=", 0));
}

template <class T>
static PlugIn* make(Script* s, PlugIn* next)
{
    return new T(s, next);
}

struct Keyword {
    const char* name;
    PlugIn* (*build)(Script* s, PlugIn* next);
};

static const Keyword keywords[] = {
    {"loop", make<Loop>},
    {"texture", make<Texture>},
    {"screen", make<Screen>},
    {"mirror", make<Mirror>},
    {"oscilator", make<Oscilator>},
    {"constant", make<Constant>},
    {"window", make<Window>},
    {"mixer", make<Mixer>},
    {"path", make<Path>},
    {"key", make<Key>},
    {"fork", make<Fork>},
    {"selector", make<Selector>},
    {"blender", make<Blender>},
    {"shift", make<Shift>},
};

PlugIn* plg_Build(const char* keyword, Script* s, PlugIn* next)
{
    for (const Keyword& k : keywords) {
        if (strcmp(keyword, k.name) != 0) continue;
        return k.build(s, next);
    }
    return nullptr;
}
