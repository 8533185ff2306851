// The engine's fatal exit for faults it detects outside a plug-in or a
// script declaration (an allocation that fails, a damaged file): stops the
// music, closes the display, prints "-> Error: <message> !" and exits with 1.
#pragma once

[[noreturn]] void plg_Fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// malloc that never returns null: a failed allocation is a fatal error.
void* plg_Alloc(unsigned long size);
