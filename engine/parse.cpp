// Parameter values as version 0.7 reads them: a number or a label as a
// plug-in, a list running to the end of the parameters, a word in `ss`.
#include <cctype>
#include <cstring>

#include "morvek.h"

static char ss[256];

PlugIn* Script::Parse(const char* key)
{
    const char* value = find_Key(key);
    if (!value) return nullptr;
    if (*value == '+' || *value == '-' || isdigit((unsigned char)*value))
        return owned = new Constant(this, owned, key);
    char word[256];
    copy_Word(value, word, sizeof word);
    return master->plg_Get(word);
}

char* Script::lst_Parse(const char* key)
{
    const char* value = find_Key(key);
    if (!value) {
        plg_Printf(" -> %s:%s(%s) ", label, type, params);
        Error("lst_Parse(): parameter%s is compulsory", key);
    }
    return (char*)value;
}

char* Script::str_Parse(const char* key)
{
    ss[0] = 0;
    const char* value = find_Key(key);
    if (value) copy_Word(value, ss, sizeof ss);
    return ss;
}
