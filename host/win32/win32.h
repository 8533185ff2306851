// The Win32 API calls that the Win32-style programs make, over POSIX:
// libraries loaded at run time (dlopen), the window handle that the sound
// library asks for, and the process exit. Handles are plain pointers.
#pragma once

typedef void* HMODULE;
typedef void* HWND;
typedef void (*FARPROC)();   // cast to the entry point's own type before calling

// A name without a folder is looked for in the program's own folder first,
// then in the current folder, as the Win32 loader searches the application
// folder first; a name with a folder is opened as given. Null on failure.
HMODULE LoadLibraryA(const char* name);
FARPROC GetProcAddress(HMODULE module, const char* name);   // null when not exported
int FreeLibrary(HMODULE module);                            // 1 on success
HWND GetForegroundWindow();          // the console window while one is open, else null
[[noreturn]] void ExitProcess(unsigned code);   // flushes standard output, then ends
