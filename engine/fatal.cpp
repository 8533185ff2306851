// The fatal exits of the version 0.7 engine: they stop the music and close
// the display before the message, as the Linux and Win32 version 0.7
// programs do.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "fatal.h"
#include "morvek.h"
#include "musicapi.h"
#include "plugin.h"
#include "video.h"

void PlugIn::Error(const char* message)
{
    MUSIC_done();
    video_Done();
    printf("\n\n");
    if (script) plg_Printf(" -> %s:%s(%s) ", script->label, script->type, script->params);
    printf("-> Error: %s !\n", message);
    fflush(stdout);
    plg_Exit(1);
}

void plg_Fatal(const char* format, ...)
{
    char message[256];
    va_list ap;
    va_start(ap, format);
    vsnprintf(message, sizeof message, format, ap);
    va_end(ap);
    MUSIC_done();
    video_Done();
    printf("-> Error: %s !\n", message);
    fflush(stdout);
    plg_Exit(1);
}

void (*plg_ExitHook)(int code) = nullptr;

void plg_Exit(int code)
{
    if (plg_ExitHook) {
        plg_ResetRequests();
        plg_ResetNesting();
        plg_ExitHook(code);
    }
    exit(code);
}

void* plg_Alloc(unsigned long size)
{
    void* p = malloc(size ? size : 1);
    if (!p) plg_Fatal("out of memory (%lu bytes)", size);
    return p;
}
