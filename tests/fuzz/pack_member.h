// Builds, in memory, a data pack holding the fuzz input as one member (and
// any fixed members beside it) and opens it, so a fuzz target reaches its
// loader through the data pack exactly as the engine does.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dat.h"

inline void fuzz_Pack(const std::vector<std::pair<std::string, std::string>>& members)
{
    std::string dir, data;
    auto le32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; i++) s += char(v >> (8 * i));
    };
    le32(dir, (uint32_t)members.size());
    uint32_t at = 4 + 20 * (uint32_t)members.size();
    for (auto& [name, bytes] : members) {
        le32(dir, at + (uint32_t)data.size());
        std::string n = name;
        n.resize(16, '\0');
        dir += n;
        data += bytes;
    }
    static std::string pack;   // the pack reads these bytes until the next input
    pack = dir + data;
    static bool quiet = freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    dat_InitMemory("fuzz.dat", pack.data(), (long)pack.size());
}
