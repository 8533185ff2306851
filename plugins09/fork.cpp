// Fork and Selector: construction reads num=, time= and type= (the selector
// type= before time=), stops on fewer than two entries or an unknown type,
// reads the type's key codes or thresholds, prints them, then the entries.
#include "fork.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "convert.h"
#include "fatal.h"
#include "key.h"
#include "pull.h"

static const int kSpace = 32;

// A fork's key code: 'c, or a decimal number. A word that is neither names
// no key, and is rejected like a number out of range.
static int fork_Code(PlugIn* self, Script* s, const char* key)
{
    const char* word = s->str_Parse(key);
    if (word[0] == '\'') return (unsigned char)word[1];
    char* end;
    errno = 0;
    long code = strtol(word, &end, 10);
    if (end == word || errno == ERANGE || code < 0 || code > 255) self->Error("scan code out of range");
    return (int)code;
}

static char* entry_Key(char* out, size_t size, const char* form, int i)
{
    snprintf(out, size, form, i);
    return out;
}

void Switch::read(PlugIn* self, Script* s, int (*code)(PlugIn*, Script*, const char*), int fork)
{
    char key[32];
    if (num <= 1) self->Error("number of forked streams must be grater then 1");
    // Each entry may become a plug-in of its own: a table of millions would
    // take minutes and gigabytes before the first frame.
    if (!plg_CountBuilt(num)) {
        char message[96];
        snprintf(message, sizeof message, "%d entries pass the %d plug-ins a scene may build", num, plg_MaxBuilt);
        self->Error(message);
    }
    current = 0;
    switch (type) {
    case 0:
        first = code(self, s, " inc=");
        second = code(self, s, " dec=");
        if (fork) plg_Printf("(num=%d,on=%d,inc=%d,dec=%d)\n", num, 1, first, second);
        else plg_Printf("(num=%d,inc=%d,dec=%d)\n", num, first, second);
        break;
    case 1:
        k = (int*)plg_Alloc((unsigned long)num * sizeof *k);
        for (int i = 0; i < num; i++) k[i] = code(self, s, entry_Key(key, sizeof key, " k%d=", i + 1));
        plg_Printf(fork ? "(on=%d," : "(", 1);
        for (int i = 0; i < num; i++) plg_Printf("k%d=%d%c", i, k[i], i + 1 < num ? ',' : ')');
        plg_Printf("\n");
        break;
    case 2:
        first = code(self, s, " key=");
        if (fork) plg_Printf("(num=%d,on=%d,key=%d)\n", num, 1, first);
        else plg_Printf("(num=%d,key=%d)\n", num, first);
        break;
    case 3:
        t = (float*)plg_Alloc((unsigned long)num * sizeof *t);
        for (int i = 0; i < num; i++) t[i] = s->num_Parse(entry_Key(key, sizeof key, " t%d=", i + 1), 0);
        plg_Printf("(");
        for (int i = 0; i < num; i++) plg_Printf("t%d=%f%c", i, t[i], i + 1 < num ? ',' : ')');
        plg_Printf("\n");
        break;
    default:
        self->Error("unknown type");
    }
}

void Switch::select()
{
    if (plg_KeyMap[kSpace] && type != 3) current = 0;
    switch (type) {
    case 0:
        if (plg_KeyMap[second]) current--;
        if (plg_KeyMap[first]) current++;
        break;
    case 1:
        for (int i = 0; i < num; i++)
            if (plg_KeyMap[k[i]]) current = i;
        break;
    case 2:
        if (plg_KeyMap[first]) current++;
        break;
    case 3:
        // Equal values do not pass; a time that is not a number passes all.
        for (int i = 0; i < num; i++)
            if (!(plg_Value(time) <= t[i])) current = i;
        break;
    }
    if (current < 0) current = num - 1;
    if (current >= num) current = 0;
}

Switch::~Switch()
{
    free(k);
    free(t);
}

Fork::Fork(Script* s, PlugIn* next)
    : Stream(s, next), in(nullptr), streams(nullptr), typeParam(nullptr), on(1), sw{}
{
    plg_Trace(s);
    sw.num = plg_Int(s->num_Parse(" num=", 0));
    sw.time = s->plg_Parse(" time=", 0);
    typeParam = s->plg_Parse(" type=", 0);
    sw.type = plg_Int(plg_Value(typeParam));
    sw.read(this, s, fork_Code, 1);
    streams = (PlugIn**)plg_Alloc((unsigned long)sw.num * sizeof *streams);
    char key[32];
    for (int i = 0; i < sw.num; i++) streams[i] = s->plg_Parse(entry_Key(key, sizeof key, " s%d=", i + 1));
    in = s->plg_Parse(" in=");
}

Gfx* Fork::Plug(int w, int h)
{
    // A cycle back into the fork while its entries are read finds no table.
    if (!in) Error("fork asked for an image while it is being built");
    if (plg_KeyMap[kSpace] && sw.type != 3) on = 1;
    sw.select();
    return plg_Pull(this, streams[sw.current], w, h);
}

Fork::~Fork()
{
    free(streams);
}

Selector::Selector(Script* s, PlugIn* next) : Value(s, next), values(nullptr), typeParam(nullptr), sw{}
{
    plg_Trace(s);
    sw.num = plg_Int(s->num_Parse(" num=", 0));
    typeParam = s->plg_Parse(" type=", 0);
    sw.time = s->plg_Parse(" time=", 0);
    sw.type = plg_Int(plg_Value(typeParam));
    sw.read(this, s, key_Code, 0);
    values = (PlugIn**)plg_Alloc((unsigned long)sw.num * sizeof *values);
    char key[32];
    for (int i = 0; i < sw.num; i++) values[i] = nullptr;
    for (int i = 0; i < sw.num; i++) values[i] = s->plg_Parse(entry_Key(key, sizeof key, " v%d=", i + 1));
}

float Selector::Plug()
{
    // A cycle back into the selector while it reads its codes finds no
    // table yet; one while it reads its entries may choose one not yet read.
    if (!values) Error("selector asked for a value while it is being built");
    sw.select();
    PlugIn* v = values[sw.current];
    if (!v) Error("selector asked for a value while it is being built");
    return plg_Value(v);
}

Selector::~Selector()
{
    free(values);
}
