// keysrun09: loads a key map file of the current directory and prints what
// it bound.
//
//   keysrun09 KEYMAP
//
// After the loader's trace: "last N" with its result, then one line
// "CODE VALUE" per bound key code, VALUE being the "output" value of the
// scene bound there; then every scene is deleted.
#include <cstdio>

#include "keymap.h"
#include "morvek.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: keysrun09 KEYMAP\n");
        return 2;
    }
    int last = plg_LoadKeys(argv[1]);
    printf("last %d\n", last);
    for (int code = 0; code < 256; code++) {
        if (!plg_Scripts[code]) continue;
        printf("%d %g\n", code, plg_Value(plg_Outputs[code]));
        delete plg_Scripts[code];
    }
    return 0;
}
