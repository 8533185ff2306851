// Helpers shared by the show-data writers: little-endian output and fatal
// errors. Each writer is a small command-line program; see its own header.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

[[noreturn]] void tool_Fail(const char* fmt, ...);
void tool_Put16(std::vector<uint8_t>& out, int v);
void tool_Put32(std::vector<uint8_t>& out, uint32_t v);
void tool_PutFloat(std::vector<uint8_t>& out, float v);
void tool_WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> tool_ReadFile(const std::string& path);
