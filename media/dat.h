// The data pack: one file of members found by name through a directory of
// 20-byte entries (offset, 16-byte lower-case name). Members have no
// recorded length; each reader knows where its data ends. A missing or
// damaged pack ends the program in dat_Init.
#pragma once

#include <cstdio>

struct DatEntry {
    int offset;      // absolute position of the member's first byte
    char name[16];   // NUL-terminated, lower case
};

extern int dat_Size;            // directory entries
extern DatEntry* dat_Files;     // the directory as stored
extern char dat_FileName[20];   // the pack's name, opened anew for each member

int dat_Init(const char* name);           // loads the directory once
// The same for a pack whose bytes the caller holds (and keeps) in memory,
// known by `name`; members are then read from those bytes.
int dat_InitMemory(const char* name, const void* bytes, long size);
FILE* dat_OpenFile(const char* name);     // a stream at the member, or null
int dat_GetOffset(const char* name);      // the member's offset, 0 when absent
int dat_NextOffset(int offset);           // the nearest member start above offset, 0 when none
