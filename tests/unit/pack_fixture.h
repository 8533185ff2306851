// Data packs for tests: a temporary directory made current for the test (the
// pack's name must be short), and pack images built from members or from a
// raw directory, so damaged packs can be written byte by byte.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct RawEntry {
    int offset;
    std::string name;   // up to 16 bytes, padded with NULs
};

inline void put_Le32(std::string& s, int v)
{
    for (int i = 0; i < 4; i++) s += char((unsigned)v >> (8 * i));
}

// count, then the entries as given, then `tail`.
inline std::string raw_Pack(int count, const std::vector<RawEntry>& entries, const std::string& tail)
{
    std::string s;
    put_Le32(s, count);
    for (const RawEntry& e : entries) {
        put_Le32(s, e.offset);
        std::string name = e.name;
        name.resize(16, '\0');
        s += name;
    }
    return s + tail;
}

struct PackMember {
    std::string name;
    std::string data;
};

// A well-formed pack: directory in the given order, data in the same order.
inline std::string make_Pack(const std::vector<PackMember>& members)
{
    std::vector<RawEntry> entries;
    std::string data;
    int at = 4 + 20 * (int)members.size();
    for (const PackMember& m : members) {
        entries.push_back({at + (int)data.size(), m.name});
        data += m.data;
    }
    return raw_Pack((int)members.size(), entries, data);
}

inline std::string read_File(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class PackDir : public ::testing::Test {
protected:
    std::filesystem::path old, dir;

    void SetUp() override
    {
        old = std::filesystem::current_path();
        char tmpl[] = "/tmp/morvek-pack-XXXXXX";
        dir = mkdtemp(tmpl);
        std::filesystem::current_path(dir);
    }
    void TearDown() override
    {
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
    void write(const std::string& name, const std::string& bytes)
    {
        std::filesystem::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
};
