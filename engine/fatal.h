// The engine's fatal exit for faults it detects outside a plug-in or a
// script declaration (an allocation that fails, a damaged file): stops the
// music, closes the display, prints "-> Error: <message> !" and exits with 1.
#pragma once

[[noreturn]] void plg_Fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// malloc that never returns null: a failed allocation is a fatal error.
void* plg_Alloc(unsigned long size);
// Makes a failed `new` (of the engine or of a container) the same fatal
// error; each program and test driver calls it at start-up.
void plg_CatchNew();

// The end of every fatal path (plg_Fatal, PlugIn::Error, Script::Error): the
// program exits with `code`. A fuzz target sets plg_ExitHook to a function
// that jumps back into it and never returns; the nesting counters of
// requests, lookups and includes are reset before the hook runs, so the
// engine can take the next input.
extern void (*plg_ExitHook)(int code);
[[noreturn]] void plg_Exit(int code);
