// Files of version 0.9 are plain files, opened by name relative to the
// current directory (the driver changes into each scene's directory).
#pragma once

#include <cstdio>

FILE* dat_OpenFile(const char* name);   // fopen(name, "rb"); null when it cannot be opened
