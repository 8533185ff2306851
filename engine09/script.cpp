// Scene script files and their declaration chains: the loader (statements
// over several lines, comment lines, includes), the declaration node, label
// lookup with shared and fresh instances, the script error exit and the trace.
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "morvek.h"

// What one scene has opened and read so far, with all its includes.
struct Budget {
    int files;
    int lines;   // reads of at most 255 characters
};

// Files being compiled, innermost first: an include of one of them would
// never end. Lives on the loader's own stack frames.
struct Including {
    const char* name;
    const Including* outer;
    int depth;
    Budget* budget;
    FILE* file;   // open while its statements are read
};

// Far deeper than any show nests its includes, and far below the number of
// files a process may hold open.
static const int kMaxIncludeDepth = 100;

// What one scene may open and read: far more than any show needs (ours open
// one file of some ten lines per scene), and little enough that a tree of
// includes that doubles at every level ends at once instead of after days.
static const int kMaxFiles = 4096;
static const int kMaxLines = 1 << 21;

// Plug-ins that lookups may build for the scene compiled last, with the
// entries of its forks and selectors (each may become a plug-in of its own).
// Every lookup of a ":" declaration builds anew, so declarations that each
// name the next one twice build 2 to the depth; ours build fewer than twenty
// per scene, and their switches hold at most four entries.
static const int kMaxBuilt = plg_MaxBuilt;
static int built = 0;

static Script* load_File(const char* name, Script* prev, const Including* outer, Budget* budget);

// Closes the files being compiled, innermost first: the compile is ending.
static void close_Files(const Including* open)
{
    for (; open; open = open->outer) fclose(open->file);
}

// A script error of the loader, which leaves no file open.
[[noreturn]] __attribute__((format(printf, 2, 3))) static void load_Error(const Including* open,
                                                                           const char* format, ...)
{
    char message[256];
    va_list ap;
    va_start(ap, format);
    vsnprintf(message, sizeof message, format, ap);
    va_end(ap);
    close_Files(open);
    Script::Error("%s", message);
}

// The file name of an include statement "<name>": up to ">" or the line end.
static void include_Name(const char* statement, char* name, size_t size)
{
    size_t n = 0;
    for (const char* c = statement + 1; *c && *c != '>' && *c != '\n' && n < size - 1; c++) name[n++] = *c;
    name[n] = 0;
}

// Reads statements: the lines of a statement are joined, each further line
// taking the place of the line end before it. A statement keeps at most 255
// characters; the rest of a longer one is dropped, but a ";" there still ends it.
static Script* read_Statements(FILE* f, Script* cur, const Including* here)
{
    char statement[256], piece[256];
    size_t len = 0;
    bool line_start = true, comment = false, ends = false;
    while (fgets(piece, sizeof piece, f)) {
        if (++here->budget->lines > kMaxLines)
            load_Error(here, "Load_Script(): the scene reads more than %d lines at '%s'", kMaxLines, here->name);
        size_t n = strlen(piece);
        bool line_end = n > 0 && piece[n - 1] == '\n';
        if (line_end && n > 1 && piece[n - 2] == '\r') {   // CR LF reads as one line end
            piece[n - 2] = '\n';
            piece[--n] = 0;
        }
        if (line_start) comment = piece[0] == '#';
        line_start = line_end;
        if (comment) continue;
        if (strchr(piece, ';')) ends = true;
        size_t take = n < sizeof statement - 1 - len ? n : sizeof statement - 1 - len;
        memcpy(statement + len, piece, take);
        len += take;
        statement[len] = 0;
        if (statement[0] == '<') {
            char name[256];
            include_Name(statement, name, sizeof name);
            cur = load_File(name, cur, here, here->budget);
            len = 0;
            ends = false;
        } else if (ends) {
            cur = new Script(statement, cur);
            len = 0;
            ends = false;
        } else if (len > 0 && statement[len - 1] == '\n') {
            len--;
        }
    }
    return cur;
}

static Script* load_File(const char* name, Script* prev, const Including* outer, Budget* budget)
{
    for (const Including* i = outer; i; i = i->outer)
        if (strcmp(i->name, name) == 0) load_Error(outer, "Load_Script(): file '%s' includes itself", name);
    int depth = outer ? outer->depth + 1 : 0;
    if (depth > kMaxIncludeDepth) load_Error(outer, "Load_Script(): includes nest too deep at '%s'", name);
    if (++budget->files > kMaxFiles)
        load_Error(outer, "Load_Script(): includes open more than %d files at '%s'", kMaxFiles, name);
    FILE* f = plg_OpenScript(name);
    if (!f) {
        close_Files(outer);
        plg_Quit(" Error: file '%s' not found !\n", name);
    }
    printf(" <%s>\n", name);
    Including here = {name, outer, depth, budget, f};
    Script* cur = read_Statements(f, prev, &here);
    fclose(f);
    return cur;
}

Script* Load_Script(const char* name, Script* prev)
{
    Budget budget = {0, 0};
    built = 0;
    return load_File(name, prev, nullptr, &budget);
}

static char* copy_String(const char* s)
{
    size_t n = strlen(s) + 1;
    return (char*)memcpy(new char[n], s, n);
}

// Copies the next white-space separated word at `*at` into `word` (cut to
// 255 characters) and moves `*at` past it; an empty string when none is left.
static void next_Word(const char** at, char* word)
{
    const char* c = *at;
    while (*c && isspace((unsigned char)*c)) c++;
    size_t n = 0;
    for (; *c && !isspace((unsigned char)*c); c++)
        if (n < 255) word[n++] = *c;
    word[n] = 0;
    *at = c;
}

Script::Script(char* statement, Script* prev)
    : prev(prev), plugin(nullptr), owned(nullptr), mode(0), master(nullptr), same(nullptr),
      order(prev ? prev->order + 1 : 0), labels(nullptr)
{
    // Only the first "(" and the last ")" delimit the parameter list, so
    // expressions in it keep their own parentheses. A CR stays: it still
    // separates words.
    bool opened = false;
    char* last_close = nullptr;
    for (char* c = statement; *c; c++) {
        if (mode == 0 && *c == ':') { mode = 1; *c = ' '; }
        else if (mode == 0 && *c == '=') { mode = 2; *c = ' '; }
        else if (*c == '\n' || *c == ';') *c = ' ';
        else if (*c == '(' && !opened) { opened = true; *c = ' '; }
        else if (*c == ')') last_close = c;
    }
    if (last_close) *last_close = ' ';
    char words[3][256];
    const char* at = statement;
    for (char* w : words) next_Word(&at, w);
    char text[257] = " ";
    strcat(text, words[2]);
    for (char* c = text; *c; c++)
        if (*c == ',') *c = ' ';
    label = copy_String(words[0]);
    type = copy_String(words[1]);
    params = copy_String(text);
    labels = LabelIndex<Script>::enter(this);
}

// The older declarations are deleted one by one, newest first, so a scene of
// any length needs no deeper stack; the oldest goes last with the index.
Script::~Script()
{
    delete plugin;
    delete owned;
    delete[] label;
    delete[] params;
    delete[] type;
    delete_Older(prev, &Script::prev);
    if (order == 0) delete labels;
}

void Script::set_Master(Script* m)
{
    for (Script* s = this; s; s = s->prev) s->master = m;
}

// The newest declaration of the label that is not newer than this one.
PlugIn* Script::plg_Get(const char* name)
{
    Script* s = LabelIndex<Script>::find(this, name);
    if (!s) Error("plg_Get(): label '%s' doesn't exists", name);
    if (s->mode == 2 && s->plugin) return s->plugin;
    // A cycle of ":" declarations, or expressions that lead back into the
    // declaration being built, would build plug-ins without end.
    if (plg_DeepStack()) Error("plg_Get(): declarations nest without end at '%s'", name);
    if (++built > kMaxBuilt) Error("plg_Get(): the scene builds more than %d plug-ins at '%s'", kMaxBuilt, name);
    PlugIn* p = plg_Build(s->type, s, s->plugin);
    if (!p) Error("plg_Get(): plugin '%s' doesn't exists", s->type);
    s->plugin = p;
    return p;
}

int plg_CountBuilt(int n)
{
    if (n > kMaxBuilt - built) return 0;
    built += n;
    return 1;
}

void Script::Error(const char* format, ...)
{
    char message[256];
    va_list ap;
    va_start(ap, format);
    vsnprintf(message, sizeof message, format, ap);
    va_end(ap);
    printf("-> Error: %s !\n", message);
    fflush(stdout);
    plg_Exit(1);
}

void plg_Printf(const char* format, ...)
{
    char text[256];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    fputs(text, stdout);
    fflush(stdout);
}

void plg_Trace(Script* s)
{
    plg_Printf(" \376 %s:%s ", s->label, s->type);
}
