// The type keywords of version 0.9 scenes and the plug-in classes they build,
// in the order the factory tests them, and how "constant" reads its k=.
#include <cstring>

#include "blender.h"
#include "morvek.h"
#include "shift.h"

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
    PlugIn* (*build)(Script* s, PlugIn* next);   // null: the class is not in this program yet
};

static const Keyword keywords[] = {
    {"loop", nullptr},
    {"texture", nullptr},
    {"screen", nullptr},
    {"mirror", nullptr},
    {"oscilator", nullptr},
    {"constant", make<Constant>},
    {"window", nullptr},
    {"mixer", nullptr},
    {"path", nullptr},
    {"key", nullptr},
    {"fork", nullptr},
    {"selector", nullptr},
    {"blender", make<Blender>},
    {"shift", make<Shift>},
};

PlugIn* plg_Build(const char* keyword, Script* s, PlugIn* next)
{
    for (const Keyword& k : keywords) {
        if (strcmp(keyword, k.name) != 0) continue;
        if (!k.build) Script::Error("plg_Get(): plugin '%s' is not built into this program yet", keyword);
        return k.build(s, next);
    }
    return nullptr;
}
