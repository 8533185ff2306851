// The save-value file "morvek.sav": records of a word and ten numbers, the
// word being a key of two words joined by a colon ("scene:camera 1 2 ...").
// Nothing in the engine writes it.
#pragma once

#include <cstdio>

// Fills `values` from the first record of "morvek.sav" (current directory)
// whose word is `a`:`b`; ten zeros when the file or the record is missing.
void sav_Load(const char* a, const char* b, float values[10]);
// The same on a file already open, for the record whose word is `key`;
// returns 1 when it was found. Leaves `f` open.
int sav_Find(FILE* f, const char* key, float values[10]);
