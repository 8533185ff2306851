// The version 0.9 globals that the driver writes and the plug-ins read, the
// one place where the engine reads the clock, and the seams of its exits.
#include <cstdlib>

#include "morvek.h"
#include "program.h"

int plg_Shade = 0;
double plg_Time = 0;
double plg_Freq = 0;
unsigned char plg_KeyMap[256] = {};
Script* plg_Scripts[256] = {};
PlugIn* plg_Outputs[256] = {};

clock_t (*plg_Clock)() = clock;

double plg_ShowTime()
{
    return (plg_Clock() - plg_Time) * plg_Freq * prog_ClockFactor;
}

static FILE* open_Text(const char* name)
{
    return fopen(name, "r");
}

FILE* (*plg_OpenScript)(const char* name) = open_Text;
void (*plg_Shutdown)() = nullptr;
void (*plg_OnExit)(int code) = nullptr;

void plg_Exit(int code)
{
    // A test or fuzz target that leaves through the seam asks further
    // requests: those this exit left open are forgotten.
    if (plg_OnExit) {
        plg_ResetRequests();
        plg_OnExit(code);
    }
    exit(code);
}

// The share of the stack that nested compiles and requests may use: some
// hundred levels, far more than any scene needs, and far less than the 1 MB
// of a Win32 main thread or the 8 MB of a Linux one.
static const size_t kStackBudget = 256 << 10;

int plg_DeepStack()
{
    // The first call comes from the driver, near the top of the stack; the
    // stack grows down from there.
    static const char* base = nullptr;
    const char* here = (const char*)__builtin_frame_address(0);
    if (!base) base = here;
    return here < base && (size_t)(base - here) > kStackBudget;
}
