// Key map files: bind compiled scenes to key codes from a text file instead
// of the driver's built-in scene table. Lines are "# comment", "'c':file"
// or "code:file"; other lines are skipped.
#pragma once

#include <cstdio>

// Reads the key map file `name`, compiles every scene it lists into
// plg_Scripts/plg_Outputs and returns the code of the last binding read
// (-1 when there is none). A file that cannot be opened or a code outside
// 0..255 ends the program with exit code 0.
int plg_LoadKeys(const char* name);
// The same on a key map already open; leaves `f` open.
int plg_ReadKeys(FILE* f);
// Compiles the scene file `name` in the current directory and binds it and
// its "output" to `code`, deleting a scene bound to that code before.
void plg_BindScene(int code, const char* name);
