// plgrun09: compiles a version 0.9 scene file of the current directory as the
// show driver does and prints a label's value.
//
//   plgrun09 SCENE LABEL [N]
//
// The newest declaration is the scene's master, and time runs at speed 1.0
// on the driver's clock (wall time in milliseconds, the unit the engine's
// clock factor expects), as while the driver compiles: an oscilator without
// time= reads seconds since the program's start. The label's plug-in is asked
// N times (default 1) for its value, one "%g" per line after the compile
// trace; then the scene is deleted with all its plug-ins.
#include <cstdio>
#include <cstdlib>

#include "crtdll.h"
#include "fatal.h"
#include "morvek.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: plgrun09 SCENE LABEL [N]\n");
        return 2;
    }
    plg_CatchNew();
    int n = argc > 3 ? atoi(argv[3]) : 1;
    plg_Clock = crtdll::clock;
    plg_Freq = 1.0;
    Script* s = Load_Script(argv[1], nullptr);
    if (!s) Script::Error("plg_Get(): label '%s' doesn't exists", argv[2]);
    s->master = s;
    if (s->prev) s->prev->set_Master(s);
    PlugIn* p = s->plg_Get(argv[2]);
    for (int i = 0; i < n; i++) printf("%g\n", plg_Value(p));
    delete s;
    return 0;
}
