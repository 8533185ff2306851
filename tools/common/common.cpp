/*
 * Fatal errors and the little-endian byte writers that the show-data tools build their files with.
 * tool_Fail prints to stderr and exits with status 1, so callers never handle a return. Files are
 * read whole, in 64 KiB chunks, and written in a single fwrite.
 */
#include "common.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

void tool_Fail(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    fprintf(stderr, "error: ");
    vfprintf(stderr, fmt, ap);
    fprintf(stderr, "\n");
    va_end(ap);
    exit(1);
}

// Only the low 16 bits are kept, low byte first: -1 gives FF FF and 0x0104 gives 04 01.
void tool_Put16(std::vector<uint8_t>& out, int v)
{
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t((v >> 8) & 0xFF));
}

void tool_Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(v >> (8 * i)));
}

void tool_PutFloat(std::vector<uint8_t>& out, float v)
{
    // The float's bit pattern is copied out and written as a 32-bit little-endian value.
    uint32_t bits;
    memcpy(&bits, &v, 4);
    tool_Put32(out, bits);
}

void tool_WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) tool_Fail("cannot write '%s'", path.c_str());
    // The empty check means an empty vector still creates or truncates the file without calling
    // fwrite.
    if (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        tool_Fail("short write to '%s'", path.c_str());
    if (fclose(f) != 0) tool_Fail("cannot close '%s'", path.c_str());
}

std::vector<uint8_t> tool_ReadFile(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) tool_Fail("cannot read '%s'", path.c_str());
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    fclose(f);
    return bytes;
}
