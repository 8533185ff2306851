// The fatal exits of the version 0.9 engine. A plug-in's error stops the
// music and closes the display (through the driver's plg_Shutdown), then
// prints its message; unlike version 0.7 it hands on no declaration context.
// A missing file ends the same way, with exit code 0.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "fatal.h"
#include "morvek.h"
#include "plugin.h"

static void shut_Down()
{
    if (plg_Shutdown) plg_Shutdown();
}

void PlugIn::Error(const char* message)
{
    shut_Down();
    printf("\n\n");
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
    shut_Down();
    printf("-> Error: %s !\n", message);
    fflush(stdout);
    plg_Exit(1);
}

void plg_Quit(const char* format, ...)
{
    shut_Down();
    va_list ap;
    va_start(ap, format);
    vprintf(format, ap);
    va_end(ap);
    fflush(stdout);
    plg_Exit(0);
}

void* plg_Alloc(unsigned long size)
{
    void* p = malloc(size ? size : 1);
    if (!p) plg_Fatal("out of memory (%lu bytes)", size);
    return p;
}
