// Which files a writer reads and writes, compared by what they are rather
// than by how they are spelt: "DIR/./a.png", a symbolic link to it and a
// hard link all name one file. A writer checks its files before it writes
// anything, so that no output lands on one of its inputs or on another of
// its outputs.
#pragma once

#include <string>
#include <vector>

// Ends the tool (tool_Fail) when an output is one of the inputs or two
// outputs are one file.
void tool_CheckFiles(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs);

// The place `path` names once its folders and symbolic links are resolved;
// the last part need not exist yet.
std::string tool_ResolvePath(const std::string& path);
