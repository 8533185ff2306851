// Key map files: each binding line names a key and a scene file; the scene
// is compiled and bound to the key as the driver binds its built-in scenes,
// without changing directory and without the start-up pull.
#include "keymap.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "morvek.h"

static const int kLine = 256;   // a line of the file: at most 255 characters

// Reads one line, without its line end, into `line`; the rest of a line too
// long for it is dropped so that it is never taken for a line of its own.
// The line end is looked for in the bytes read, not in the text: a NUL ends
// the text of its line but not the line. 0 at the end of the file.
static int read_Line(FILE* f, char* line)
{
    int c = getc(f);
    if (c == EOF) return 0;
    size_t n = 0;
    for (; c != EOF && c != '\n'; c = getc(f))
        if (n < kLine - 1) line[n++] = (char)c;
    line[n] = 0;
    return 1;
}

// The binding of one line: "'c':file" (the character's code as a signed
// byte) or "code:file". 0 when the line is neither.
static int parse_Binding(const char* line, long* code, char* file)
{
    const char* c = line;
    if (*c == '\'') {
        if (!c[1] || c[2] != '\'' || c[3] != ':') return 0;
        *code = (signed char)c[1];
        c += 4;
    } else {
        char* end;
        *code = strtol(c, &end, 10);
        if (end == c || *end != ':') return 0;
        c = end + 1;
    }
    while (*c && isspace((unsigned char)*c)) c++;
    size_t n = 0;
    while (c[n] && !isspace((unsigned char)c[n])) n++;
    if (n == 0) return 0;
    memcpy(file, c, n);
    file[n] = 0;
    return 1;
}

void plg_BindScene(int code, const char* name)
{
    Script* s = Load_Script(name, nullptr);
    if (!s) Script::Error("plg_Get(): label '%s' doesn't exists", "output");
    s->master = s;
    if (s->prev) s->prev->set_Master(s);
    delete plg_Scripts[code];
    plg_Scripts[code] = s;
    plg_Outputs[code] = nullptr;
    plg_Outputs[code] = s->plg_Get("output");
}

int plg_ReadKeys(FILE* f)
{
    char line[kLine], file[kLine];
    int last = -1;
    while (read_Line(f, line)) {
        long code;
        if (line[0] == '#' || !parse_Binding(line, &code, file)) continue;
        if (code < 0 || code > 255) plg_Quit(" Error: unknown scan code for script '%s' !\n", file);
        plg_BindScene((int)code, file);
        last = (int)code;
    }
    return last;
}

int plg_LoadKeys(const char* name)
{
    FILE* f = fopen(name, "r");
    if (!f) plg_Quit(" Error: file '%s' not found !\n", name);
    printf(" <%s>\n", name);
    int last = plg_ReadKeys(f);
    fclose(f);
    return last;
}
