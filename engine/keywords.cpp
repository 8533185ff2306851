// The type keywords of version 0.7 scripts and the plug-in classes they build,
// in the order the factory tests them, and how "constant" reads its k=.
#include <cstring>

#include "key.h"
#include "light.h"
#include "loop.h"
#include "mirror.h"
#include "mixer.h"
#include "morvek.h"
#include "oscilator.h"
#include "path.h"
#include "plazma.h"
#include "plg_mapper.h"
#include "plg_mpeg.h"
#include "plg_object.h"
#include "plg_texture.h"
#include "plg_voxel.h"
#include "scene.h"
#include "screen.h"
#include "text.h"
#include "warper.h"
#include "window.h"
#include "zoomer.h"

// Keyword "constant": its k= read as a number once.
Constant::Constant(Script* s, PlugIn* next) : Value(s, next)
{
    k = s->num_Parse(" k=", 0);
}

template <class T>
static PlugIn* make(Script* s, PlugIn* next)
{
    return new T(s, next);
}

struct Keyword {
    const char* name;
    PlugIn* (*build)(Script* s, PlugIn* next);   // null: no class in this program yet
};

static const Keyword keywords[] = {
    {"loop", make<Loop>},
    {"mapper", make<Mapper>},
    {"object", make<Object>},
    {"texture", make<Texture>},
    {"screen", make<Screen>},
    {"mirror", make<Mirror>},
    {"zoomer", make<Zoomer>},
    {"oscilator", make<Oscilator>},
    {"constant", make<Constant>},
    {"window", make<Window>},
    {"mixer", make<Mixer>},
    {"voxel", make<Voxel>},
    {"path", make<Path>},
    {"key", make<KeyB>},
    {"warper", make<Warper>},
    {"light", make<Light>},
    {"plazma", make<Plazma>},
    {"text", make<Text>},
    {"scene", make<Scene>},
    {"mpeg", make<MPEG>},
};

PlugIn* plg_Build(const char* keyword, Script* s, PlugIn* next)
{
    for (const Keyword& k : keywords)
        if (strcmp(keyword, k.name) == 0) return k.build ? k.build(s, next) : nullptr;
    return nullptr;
}
