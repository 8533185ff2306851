// Key: the two key codes are read once, the bounds and step on every request;
// max is applied before min, so min wins when the two cross.
#include "key.h"

#include "convert.h"

static const int kSpace = 32;

int key_Code(PlugIn* self, Script* s, const char* key)
{
    const char* word = s->str_Parse(key);
    if (word[0] == '\'') return (unsigned char)word[1];
    int code = plg_Int(plg_Value(s->plg_Parse(key, 0)));
    if (code < 0 || code > 255) self->Error("scan code out of range");
    return code;
}

Key::Key(Script* s, PlugIn* next)
    : Value(s, next), max(nullptr), min(nullptr), start(nullptr), step(nullptr), value(0), inc(0), dec(0)
{
    plg_Trace(s);
    plg_Printf("\n");
    inc = key_Code(this, s, " inc=");
    dec = key_Code(this, s, " dec=");
    min = s->plg_Parse(" min=", 0);
    start = s->plg_Parse(" start=", 0);
    max = s->plg_Parse(" max=", 1);
    step = s->plg_Parse(" step=", 0.1f);
    value = plg_Value(start);
}

float Key::Plug()
{
    // A cycle through " start=" can ask this key before its last input is read.
    if (!step) Error("key asked for a value while it is being built");
    float hi = plg_Value(max);
    float lo = plg_Value(min);
    float st = plg_Value(step);
    if (plg_KeyMap[kSpace]) value = plg_Value(start);
    if (plg_KeyMap[inc]) value += st;
    if (plg_KeyMap[dec]) value -= st;
    if (!(value <= hi)) value = hi;
    if (!(value >= lo)) value = lo;
    return value;
}
