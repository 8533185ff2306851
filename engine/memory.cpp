// Allocation failures of `new`, in both engine versions: the engine's own
// objects and the containers it keeps are made with `new`, whose failure
// would otherwise end the program through an uncaught exception. Once
// plg_CatchNew has run, such a failure is a fatal error like a failed
// plg_Alloc: the message, the shut-down and exit code 1.
#include <cstdio>
#include <cstdlib>
#include <new>

#include "fatal.h"

static void out_Of_Memory()
{
    // The shut-down may ask for memory in its turn: a second failure ends
    // at once, with the message alone.
    static bool ending = false;
    if (ending) {
        fputs("-> Error: out of memory !\n", stdout);
        fflush(stdout);
        _Exit(1);
    }
    ending = true;
    plg_Fatal("out of memory");
}

void plg_CatchNew()
{
    std::set_new_handler(out_Of_Memory);
}
