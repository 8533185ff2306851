// KeyB: reads its two key codes once, its bounds and step on every request.
// A key word is 'c (the character's byte code) or a decimal number; an
// absent or unreadable word names no key, and a code outside 0..255 is an
// error, as it could not index the key map.
#include "key.h"

#include <cerrno>
#include <cstdlib>

// The key code a word names, or -1 for none.
static int key_Code(KeyB* k, const char* word)
{
    if (word[0] == '\'') return word[1] ? (unsigned char)word[1] : -1;
    char* end;
    errno = 0;
    long code = strtol(word, &end, 10);
    if (end == word) return -1;
    if (errno == ERANGE || code < 0 || code > 255) k->Error("scan code out of range");
    return (int)code;
}

KeyB::KeyB(Script* s, PlugIn* next)
    : Value(s, next), max(nullptr), min(nullptr), start(nullptr), step(nullptr), value(0), inc(-1), dec(-1)
{
    plg_Printf(" -> %s:%s(%s) ", s->label, s->type, s->params);
    plg_Printf("\n");
    inc = key_Code(this, s->str_Parse(" inc="));
    dec = key_Code(this, s->str_Parse(" dec="));
    min = s->plg_Parse(" min=", 0);
    start = s->plg_Parse(" start=", 0);
    max = s->plg_Parse(" max=", 1);
    step = s->plg_Parse(" step=", 0.1f);
    value = plg_Value(start);
}

float KeyB::Plug()
{
    // A cycle through " start=" can ask this key before its last input is read.
    if (!step) Error("key asked for a value while it is being built");
    float hi = plg_Value(max);
    float lo = plg_Value(min);
    float st = plg_Value(step);
    if (inc >= 0 && plg_KeyMap[inc]) value += st;
    if (dec >= 0 && plg_KeyMap[dec]) value -= st;
    if (value > hi) value = hi;
    if (value < lo) value = lo;
    return value;
}
