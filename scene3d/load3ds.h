// The 3DS scene reader: walks the file's chunks twice with one table-driven
// walker (count, then fill), keeps meshes, materials, cameras and the
// keyframer's position and rotation tracks, and prepares them for the
// renderer. A damaged or unsupported file gives null, never a partial scene;
// it prints nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "scene3ds.h"

Scene3DS* load_3DS(const char* path);
Scene3DS* load_3DS_Memory(const void* data, size_t size);   // the same from bytes in memory
void free_3DS(Scene3DS* scene);                              // everything the reader allocated
void s3d_FreeTree(HierNode* node);   // a hierarchy node, its children and siblings; no recursion

// One key header: frame (low 16 bits kept), flags, the floats of flag bits
// 0 to 2. 1, or -1 on a short read or flag bits 3 or 4 (not supported).
int c3ds_ReadKey(FILE* f, uint16_t* frame);
