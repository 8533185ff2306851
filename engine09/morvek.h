// The version 0.9 script engine: every scene is a script file of its own,
// compiled into a chain of declarations (Script) that build plug-ins by label
// and keyword; parameter values may be "[" expressions (calculator.h). Also
// the globals that the driver writes and the plug-ins read, and the seams
// through which the engine reaches the clock, script files and its exits.
#pragma once

#include <cstddef>
#include <cstdio>
#include <ctime>

#include "chain.h"
#include "plugin.h"

class Script {
public:
    Script* prev;      // older declaration of the chain (the file and its includes)
    PlugIn* plugin;    // plug-ins built from this declaration, newest first
    PlugIn* owned;     // Constants, Calculators and Layers made while reading parameters
    int mode;          // 1 ":" a new plug-in per lookup, 2 "=" one shared, 0 neither
    char* type;
    char* label;
    char* params;      // " key=value key=value ..."
    Script* master;    // newest declaration of the scene: where labels are looked up
    Script* same;      // older declaration of the same label
    size_t order;      // place in the chain, 0 for the oldest
    LabelIndex<Script>* labels;   // the chain's index, owned by its oldest node

    Script(char* statement, Script* prev);   // splits `statement` in place
    ~Script();                               // deletes plug-ins, owned objects and older nodes
    void set_Master(Script* m);
    PlugIn* plg_Get(const char* label);
    [[noreturn]] static void Error(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Parameter functions, called by plug-in constructors on their declaration.
    PlugIn* Parse(const char* key);
    PlugIn* plg_Parse(const char* key, float def);   // value input
    PlugIn* plg_Parse(const char* key);              // stream input
    float num_Parse(const char* key, float def);
    char* lst_Parse(const char* key);
    char* str_Parse(const char* key);                // keeps the previous word when absent
    bool str_Given(const char* key);                 // the key is there with a word of its own

private:
    const char* find_Key(const char* key);   // the value after the key, or null
    static void copy_Word(const char* value, char* out, size_t size);
};

// Compiles the script file `name` onto the chain whose newest declaration is
// `prev`; returns the newest declaration. Builds no plug-in.
Script* Load_Script(const char* name, Script* prev);
// The compile trace: prints and flushes.
void plg_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The first trace line of a plug-in under construction: " \376 label:type ".
void plg_Trace(Script* s);

// Builds the plug-in that a type keyword names, or returns null for a
// keyword that version 0.9 does not know.
PlugIn* plg_Build(const char* keyword, Script* s, PlugIn* next);
// What the lookups of one scene may build, the entries of its forks and
// selectors counted: a scene that would build more ends its compile.
inline constexpr int plg_MaxBuilt = 1 << 16;
// Counts `n` more plug-ins (a switch's entries) for the scene compiled last;
// returns 0, counting nothing, when they would pass plg_MaxBuilt.
int plg_CountBuilt(int n);

// Show state, written by the driver and read by the plug-ins.
extern int plg_Shade;                   // added to every palette component of the presented frame
extern double plg_Time;                 // clock() at the start of the current scene or phase
extern double plg_Freq;                 // time speed of the current scene
extern unsigned char plg_KeyMap[256];   // 1 during the frame after a key was read
extern Script* plg_Scripts[256];        // the scene bound to each key code
extern PlugIn* plg_Outputs[256];        // that scene's "output"

// The clock as the engine reads it (milliseconds); tests put another source here.
extern clock_t (*plg_Clock)();
// Show time in seconds: (plg_Clock() - plg_Time) * plg_Freq * clock factor.
double plg_ShowTime();

// Opens a script file for Load_Script (by default fopen in text mode).
extern FILE* (*plg_OpenScript)(const char* name);
// Called by the fatal plug-in exits before their message: the driver points
// it at its music and display shut-down once those are open.
extern void (*plg_Shutdown)();
// Called with the exit code before the engine ends the program; a test may
// leave through it instead (the engine exits when it returns), the requests
// in progress forgotten first.
extern void (*plg_OnExit)(int code);
[[noreturn]] void plg_Exit(int code);
// The engine's stops with exit code 0 (a file that is missing, a key code
// out of range): as the fatal exits, the driver's shut-down first, then the
// printf-style line exactly as given.
[[noreturn]] void plg_Quit(const char* format, ...) __attribute__((format(printf, 1, 2)));

// 1 when nested work (declarations built while others are built, requests
// answered while others are answered) has used the engine's share of the
// stack; the callers then stop with an error instead of overflowing it.
int plg_DeepStack();
