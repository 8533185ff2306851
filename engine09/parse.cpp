// Parameter values as version 0.9 reads them: a number, a "[" expression or a
// label as a plug-in, a list running to the end of the parameters, a word in
// `ss` that an absent key leaves as the previous call left it.
#include <cctype>
#include <cstring>

#include "calculator.h"
#include "morvek.h"

static char ss[256];

PlugIn* Script::Parse(const char* key)
{
    const char* value = find_Key(key);
    if (!value) return nullptr;
    char word[256];
    copy_Word(value, word, sizeof word);
    if (word[0] == '[') return owned = new Calculator(this, owned, word);
    if (word[0] == '+' || word[0] == '-' || isdigit((unsigned char)word[0]))
        return owned = new Constant(this, owned, key);
    return master->plg_Get(word);
}

char* Script::lst_Parse(const char* key)
{
    const char* value = find_Key(key);
    if (!value) {
        plg_Printf(" \376 %s:%s ", label, type);
        Error("lst_Parse(): parameter%s is compulsory", key);
    }
    return (char*)value;
}

char* Script::str_Parse(const char* key)
{
    if (str_Given(key)) copy_Word(find_Key(key), ss, sizeof ss);
    return ss;
}

bool Script::str_Given(const char* key)
{
    const char* value = find_Key(key);
    return value && *value && *value != ' ';
}
