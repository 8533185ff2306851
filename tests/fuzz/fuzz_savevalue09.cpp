// Fuzz target: a save-value file of arbitrary bytes read from memory, looked
// up with a short key, a key that the input itself begins with, and a key
// longer than any word the format allows. Every value must be set or left
// as it was.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "savevalue.h"

static void find(const uint8_t* data, size_t size, const std::string& key)
{
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (!f) return;
    float v[10];
    for (float& x : v) x = 0.5f;
    int found = sav_Find(f, key.c_str(), v);
    fclose(f);
    for (float x : v)
        if (!found && x != 0.5f) __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;   // fmemopen refuses an empty buffer
    find(data, size, "a:b");
    std::string head((const char*)data, size < 16 ? size : 16);
    find(data, size, head.substr(0, head.find_first_of(" \t\n\r\v\f")));
    find(data, size, std::string(600, 'k'));
    return 0;
}
