// datpack: writes a data pack from a folder or a list of files.
//
//   datpack OUT.dat DIR        every regular file in DIR
//   datpack OUT.dat FILE...    the files given
//
// Member names are the file names in lower case. A name longer than 15
// characters, or two files of one name, is refused: the engine could not
// find such a member. The directory lists members by name; the data of
// ordinary members follows in that order, then the MPEG videos (files that
// start with a sequence header), so nothing but another complete video ever
// follows a video. A video must end with a sequence end code. The same
// input always gives the same bytes. The pack must be none of the files it
// packs, and it may not lie in the folder it packs (a second run would pack
// the first one's pack).
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common.h"
#include "files.h"

namespace fs = std::filesystem;

static const uint8_t kSequenceHeader[4] = {0, 0, 1, 0xB3};
static const uint8_t kSequenceEnd[4] = {0, 0, 1, 0xB7};
static const size_t kEntrySize = 20;
static const size_t kNameMax = 15;

struct Member {
    std::string name;
    std::string path;
    std::vector<uint8_t> data;
    bool video;
};

static std::string pack_Name(const std::string& path)
{
    std::string name = fs::path(path).filename().string();
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    if (name.empty() || name.size() > kNameMax)
        tool_Fail("'%s': member name must have 1 to %zu characters", path.c_str(), kNameMax);
    return name;
}

static bool starts_With(const std::vector<uint8_t>& d, const uint8_t (&code)[4])
{
    return d.size() >= 4 && memcmp(d.data(), code, 4) == 0;
}

static bool ends_With(const std::vector<uint8_t>& d, const uint8_t (&code)[4])
{
    return d.size() >= 4 && memcmp(d.data() + d.size() - 4, code, 4) == 0;
}

static Member read_Member(const std::string& path)
{
    Member m{pack_Name(path), path, tool_ReadFile(path), false};
    m.video = starts_With(m.data, kSequenceHeader);
    if (m.video && !ends_With(m.data, kSequenceEnd))
        tool_Fail("'%s': MPEG video does not end with a sequence end code (00 00 01 B7)", path.c_str());
    return m;
}

static std::vector<std::string> input_Files(int argc, char** argv)
{
    std::vector<std::string> files;
    if (argc == 3 && fs::is_directory(argv[2])) {
        for (const fs::directory_entry& e : fs::directory_iterator(argv[2]))
            if (e.is_regular_file()) files.push_back(e.path().string());
        return files;
    }
    for (int i = 2; i < argc; i++) files.push_back(argv[i]);
    return files;
}

static std::vector<uint8_t> build_Pack(std::vector<Member>& members)
{
    std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.name < b.name; });
    for (size_t i = 1; i < members.size(); i++)
        if (members[i].name == members[i - 1].name)
            tool_Fail("'%s' and '%s' would both be member '%s'", members[i - 1].path.c_str(),
                      members[i].path.c_str(), members[i].name.c_str());
    std::vector<const Member*> order;
    for (int video = 0; video < 2; video++)
        for (const Member& m : members)
            if (m.video == (video == 1)) order.push_back(&m);

    uint64_t at = 4 + kEntrySize * members.size();
    std::vector<uint64_t> offsets(members.size());
    for (const Member* m : order) {
        offsets[m - members.data()] = at;
        at += m->data.size();
    }
    if (at > 0x7FFFFFFF) tool_Fail("pack would exceed 2 GiB; member offsets are signed 32-bit");

    std::vector<uint8_t> out;
    tool_Put32(out, uint32_t(members.size()));
    for (size_t i = 0; i < members.size(); i++) {
        tool_Put32(out, uint32_t(offsets[i]));
        char name[16] = {};
        memcpy(name, members[i].name.data(), members[i].name.size());
        out.insert(out.end(), name, name + sizeof name);
    }
    for (const Member* m : order) out.insert(out.end(), m->data.begin(), m->data.end());
    return out;
}

// A pack in the folder it packs.
static void check_Folder(int argc, char** argv)
{
    if (argc != 3 || !fs::is_directory(argv[2])) return;
    std::string folder = tool_ResolvePath(argv[2]);
    if (fs::path(tool_ResolvePath(argv[1])).parent_path() == folder)
        tool_Fail("the pack '%s' would lie in the folder '%s' that it packs", argv[1], argv[2]);
}

int main(int argc, char** argv)
{
    if (argc < 3) tool_Fail("usage: datpack OUT.dat DIR | datpack OUT.dat FILE...");
    std::vector<std::string> inputs = input_Files(argc, argv);
    check_Folder(argc, argv);
    tool_CheckFiles(inputs, {argv[1]});
    std::vector<Member> members;
    for (const std::string& path : inputs) members.push_back(read_Member(path));
    tool_WriteFile(argv[1], build_Pack(members));
    return 0;
}
