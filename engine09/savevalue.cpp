// Save-value records: a word followed by up to ten numbers, separated by
// white space. A record with fewer numbers leaves the rest 0; a token that
// is not a number begins the next record. Words of any length are read whole,
// so a long word never matches a key by its first characters.
#include "savevalue.h"

#include <cctype>
#include <cstdlib>
#include <string>

static const int kValues = 10;

// The next white-space separated word; empty at the end of the file.
static std::string next_Word(FILE* f)
{
    std::string word;
    int c;
    while ((c = fgetc(f)) != EOF && isspace(c)) {
    }
    for (; c != EOF && !isspace(c); c = fgetc(f)) word += (char)c;
    return word;
}

static int is_Number(const std::string& word, float* value)
{
    char* end;
    float v = strtof(word.c_str(), &end);
    if (end == word.c_str() || *end) return 0;
    *value = v;
    return 1;
}

int sav_Find(FILE* f, const char* key, float values[10])
{
    std::string word = next_Word(f);
    while (!word.empty()) {
        float record[kValues] = {};
        std::string token = next_Word(f);
        for (int i = 0; i < kValues && is_Number(token, &record[i]); i++) token = next_Word(f);
        if (word == key) {
            for (int i = 0; i < kValues; i++) values[i] = record[i];
            return 1;
        }
        word = token;
    }
    return 0;
}

void sav_Load(const char* a, const char* b, float values[10])
{
    std::string key = std::string(a) + ":" + b;
    FILE* f = fopen("morvek.sav", "r");
    if (f) {
        int found = sav_Find(f, key.c_str(), values);
        fclose(f);
        if (found) return;
    }
    for (int i = 0; i < kValues; i++) values[i] = 0;
}
