// The version 0.7 script engine: sections of "ralvento.plg" become chains of
// declarations (Script), which build plug-ins by label and keyword and hand
// them their parameters. Also the show globals that the driver sets and the
// plug-ins read.
#pragma once

#include <cstddef>
#include <ctime>

#include "chain.h"
#include "plugin.h"

class Script {
public:
    Script* prev;      // older declaration of the section
    Script* master;    // newest declaration: where references are looked up
    PlugIn* plugin;    // plug-ins built from this declaration, newest first
    PlugIn* owned;     // Constants and Layers made while reading their parameters
    char* type;
    char* label;
    char* params;      // " key=value key=value ..."
    int mode;          // 1 ":" a new plug-in per lookup, 2 "=" one shared, 0 neither
    Script* same;      // older declaration of the same label
    size_t order;      // place in the chain, 0 for the oldest
    LabelIndex<Script>* labels;   // the chain's index, owned by its oldest node

    Script(char* line, Script* prev);   // splits `line` in place
    ~Script();                          // deletes plug-ins, owned objects and older nodes
    void set_Master(Script* m);
    PlugIn* plg_Get(const char* label);
    [[noreturn]] static void Error(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Parameter functions, called by plug-in constructors on their declaration.
    PlugIn* Parse(const char* key);
    PlugIn* plg_Parse(const char* key, float def);   // value input
    PlugIn* plg_Parse(const char* key);              // stream input
    float num_Parse(const char* key, float def);
    char* lst_Parse(const char* key);
    char* str_Parse(const char* key);

private:
    const char* find_Key(const char* key);   // the value after the key, or null
    static void copy_Word(const char* value, char* out, size_t size);
};

Script* Load_Script(const char* name, Script* prev);
// Forgets the sections and lookups in progress (after a fatal error that
// returned to a fuzz target instead of ending the program).
void plg_ResetNesting();
void plg_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The first trace line of a plug-in under construction, in this version's form.
void plg_Trace(Script* s);

// Builds the plug-in that a type keyword names, or returns null when the
// keyword names no class of this program.
PlugIn* plg_Build(const char* keyword, Script* s, PlugIn* next);

// Show clock and shade.
extern float plg_Time;                 // clock at the start of the current phase
extern float plg_Freq;                 // time speed
extern int plg_Shade;                  // brightness offset of the presented frame
extern unsigned char plg_KeyMap[256];  // key flags; version 0.7 never sets them

// The processor clock as the engine reads it; tests put another source here.
extern clock_t (*plg_Clock)();
// Show time in time units: (plg_Clock() - plg_Time) * plg_Freq * clock factor.
double plg_ShowTime();
