// The process and window calls: the sound library's window handle is the
// console window, and ExitProcess ends the program like the C library's
// exit (so atexit handlers and static destructors still run).
#include <cstdio>
#include <cstdlib>

#include "display.h"
#include "win32.h"

HWND GetForegroundWindow()
{
    return (HWND)dpy_Window();
}

void ExitProcess(unsigned code)
{
    fflush(stdout);
    exit((int)code);
}
