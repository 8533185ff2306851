// Parameter parsing that both engine versions share: plug-in constructors
// look their keys up in their declaration's parameter text
// " key=value key=value ...", and read value inputs and numbers. How a value
// becomes a plug-in, a word or a list differs by version (parse.cpp).
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "morvek.h"

// The value that follows `key` (matched in lower case), or null when absent.
const char* Script::find_Key(const char* key)
{
    char lower[256];
    size_t n = 0;
    for (; key[n] && n < sizeof lower - 1; n++)
        lower[n] = (key[n] >= 'A' && key[n] <= 'Z') ? key[n] - 'A' + 'a' : key[n];
    lower[n] = 0;
    const char* at = strstr(params, lower);
    return at ? at + n : nullptr;
}

// Copies the word at `value` (up to a blank or the end) into `out`, cut to
// what fits.
void Script::copy_Word(const char* value, char* out, size_t size)
{
    size_t n = 0;
    while (value[n] && value[n] != ' ' && n < size - 1) {
        out[n] = value[n];
        n++;
    }
    out[n] = 0;
}

// Reads a decimal number: sign, digits, point and digits, exponent. Stops at
// the first character that does not fit; no number at all reads as 0.
static float read_Number(const char* s)
{
    const char* p = s;
    if (*p == '+' || *p == '-') p++;
    const char* digits = p;
    while (isdigit((unsigned char)*p)) p++;
    if (*p == '.') {
        p++;
        while (isdigit((unsigned char)*p)) p++;
    }
    if (p == digits || (p == digits + 1 && *digits == '.')) return 0;
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        if (*e == '+' || *e == '-') e++;
        if (isdigit((unsigned char)*e)) {
            while (isdigit((unsigned char)*e)) e++;
            p = e;
        }
    }
    char number[256];
    size_t n = (size_t)(p - s) < sizeof number - 1 ? (size_t)(p - s) : sizeof number - 1;
    memcpy(number, s, n);
    number[n] = 0;
    return strtof(number, nullptr);
}

PlugIn* Script::plg_Parse(const char* key, float def)
{
    PlugIn* p = Parse(key);
    return p ? p : (owned = new Constant(owned, def));
}

float Script::num_Parse(const char* key, float def)
{
    const char* value = find_Key(key);
    return value ? read_Number(value) : def;
}
