// Sections of "ralvento.plg" and their declaration chains: the loader, the
// declaration node, label lookup with shared and fresh instances, and the
// script error exit.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fatal.h"
#include "morvek.h"
#include "musicapi.h"

static const char* const kScriptFile = "ralvento.plg";

// Deep enough for any real graph or include tree; a cycle reaches it at once.
static const int kMaxNesting = 1000;

// Sections being read, innermost last: an include of one of them would never end.
static const char* loading[kMaxNesting];
static int loading_depth = 0;

static int get_depth = 0;

// What one compile may open and read, its includes and the search for each
// section counted: far more than any show needs (ours open two sections and
// read some hundred lines), and little enough that a tree of includes that
// doubles at every level ends at once instead of after days.
static const int kMaxSections = 4096;
static const int kMaxLines = 1 << 21;
static int sections_opened = 0;
static int lines_read = 0;

// Plug-ins that lookups may build for one compiled section. Every lookup of
// a ":" declaration builds anew, so declarations that each name the next one
// twice build 2 to the depth; ours build at most fourteen.
static const int kMaxBuilt = 1 << 16;
static int built = 0;

static void strip_LineEnd(char* line)
{
    size_t n = strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
}

static void enter_Section(const char* name)
{
    for (int i = 0; i < loading_depth; i++)
        if (strcmp(loading[i], name) == 0)
            Script::Error("Load_Script(): section '%s' includes itself", name);
    if (loading_depth == kMaxNesting) Script::Error("Load_Script(): includes nest too deep at '%s'", name);
    if (loading_depth == 0) sections_opened = lines_read = built = 0;
    if (++sections_opened > kMaxSections)
        Script::Error("Load_Script(): includes open more than %d sections at '%s'", kMaxSections, name);
    loading[loading_depth++] = name;
}

// The next line of the section `name` being read, or null at the end of the
// file. Past the compile's share of lines the file is closed and the compile
// ends.
static char* read_Line(char* line, int size, FILE* f, const char* name)
{
    if (!fgets(line, size, f)) return nullptr;
    if (++lines_read > kMaxLines) {
        fclose(f);
        Script::Error("Load_Script(): the section reads more than %d lines at '%s'", kMaxLines, name);
    }
    return line;
}

// The script file at byte `at`; a file that cannot be opened there is the
// script error.
static FILE* open_Script(long at)
{
    FILE* f = fopen(kScriptFile, "r");
    if (f && fseek(f, at, SEEK_SET) == 0) return f;
    if (f) fclose(f);
    Script::Error("Load_Script(): can't open '%s'", kScriptFile);
}

// The file is closed while an included section is read and opened again
// after it, so an error inside the include leaves no file open.
Script* Load_Script(const char* name, Script* prev)
{
    enter_Section(name);
    FILE* f = open_Script(0);
    char line[256];
    size_t namelen = strlen(name);
    for (;;) {
        if (!read_Line(line, sizeof line, f, name)) {
            fclose(f);
            Script::Error("Load_Script(): section '%s' not found in '%s'", name, kScriptFile);
        }
        if (strncmp(line, name, namelen) == 0) break;
    }
    Script* cur = prev;
    while (read_Line(line, sizeof line, f, name)) {
        strip_LineEnd(line);
        if (line[0] == '#') continue;
        if (line[0] == '}') break;
        if (line[0] == '<') {
            char* end = strchr(line + 1, '>');
            if (end) *end = 0;
            long at = ftell(f);
            fclose(f);
            cur = Load_Script(line + 1, cur);
            f = open_Script(at);
        } else if (strchr(line, ';')) {
            cur = new Script(line, cur);
        }
    }
    fclose(f);
    loading_depth--;
    return cur;
}

static char* copy_String(const char* s)
{
    char* c = (char*)malloc(strlen(s) + 1);
    if (!c) Script::Error("out of memory");
    return strcpy(c, s);
}

Script::Script(char* line, Script* prev)
    : prev(prev), master(nullptr), plugin(nullptr), owned(nullptr), mode(0), same(nullptr),
      order(prev ? prev->order + 1 : 0), labels(nullptr)
{
    for (char* c = line; *c; c++) {
        if (mode == 0 && *c == ':') { mode = 1; *c = ' '; }
        else if (mode == 0 && *c == '=') { mode = 2; *c = ' '; }
        if (*c == '\n' || *c == ';' || *c == '\r' || *c == '(' || *c == ')') *c = ' ';
    }
    char words[3][256] = {"", "", ""};
    sscanf(line, "%255s %255s %255s", words[0], words[1], words[2]);
    char text[257] = " ";
    strcat(text, words[2]);
    for (char* c = text; *c; c++)
        if (*c == ',') *c = ' ';
    label = copy_String(words[0]);
    type = copy_String(words[1]);
    params = copy_String(text);
    labels = LabelIndex<Script>::enter(this);
}

// The older declarations are deleted one by one, newest first, so a section
// of any length needs no deeper stack; the oldest goes last with the index.
Script::~Script()
{
    delete plugin;
    delete owned;
    free(label);
    free(params);
    free(type);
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
    // A cycle of ':' declarations would build plug-ins without end.
    if (get_depth == kMaxNesting) Error("plg_Get(): declarations nest without end at '%s'", name);
    if (++built > kMaxBuilt) Error("plg_Get(): the section builds more than %d plug-ins at '%s'", kMaxBuilt, name);
    get_depth++;
    PlugIn* p = plg_Build(s->type, s, s->plugin);
    get_depth--;
    if (!p) Error("plg_Get(): plugin '%s' doesn't exists", s->type);
    s->plugin = p;
    return p;
}

void Script::Error(const char* format, ...)
{
    MUSIC_done();
    char message[256];
    va_list ap;
    va_start(ap, format);
    vsnprintf(message, sizeof message, format, ap);
    va_end(ap);
    printf("-> Error: %s !\n", message);
    fflush(stdout);
    plg_Exit(1);
}

void plg_ResetNesting()
{
    loading_depth = 0;
    get_depth = 0;
}

void plg_Printf(const char*, ...)
{
}

void plg_Trace(Script* s)
{
    plg_Printf(" -> %s:%s(%s) ", s->label, s->type, s->params);
}
