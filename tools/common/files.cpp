#include "files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "common.h"

namespace fs = std::filesystem;

// A symbolic link may lead to another; a loop of them ends the walk here, and
// writing through it would fail anyway.
static const int kMaxLinks = 40;

static std::string real_Folder(const fs::path& folder)
{
    fs::path f = folder.empty() ? fs::path(".") : folder;
    char* real = realpath(f.c_str(), nullptr);
    if (!real) return fs::absolute(f).lexically_normal().string();   // no such folder: a write fails
    std::string s = real;
    free(real);
    return s;
}

std::string tool_ResolvePath(const std::string& path)
{
    fs::path p = path;
    for (int hop = 0; hop < kMaxLinks; hop++) {
        fs::path leaf = p.filename();
        if (leaf.empty() || leaf == "." || leaf == "..") return real_Folder(p);
        fs::path folder = real_Folder(p.parent_path());
        fs::path full = folder / leaf;
        char target[PATH_MAX];
        ssize_t n = readlink(full.c_str(), target, sizeof target);
        if (n < 0 || (size_t)n >= sizeof target) return full.string();
        p = folder / fs::path(std::string(target, (size_t)n));   // an absolute target replaces the folder
    }
    return p.string();
}

// What identifies the file: device and inode where it exists (hard links
// too), else the place it would be created at.
static std::string file_Key(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return "i" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    return "p" + tool_ResolvePath(path);
}

void tool_CheckFiles(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs)
{
    std::map<std::string, const std::string*> in, out;
    for (const std::string& path : inputs) in.emplace(file_Key(path), &path);
    for (const std::string& path : outputs) {
        std::string key = file_Key(path);
        auto read = in.find(key);
        if (read != in.end()) tool_Fail("output '%s' is the input '%s'", path.c_str(), read->second->c_str());
        auto [written, fresh] = out.emplace(key, &path);
        if (!fresh) tool_Fail("outputs '%s' and '%s' are one file", written->second->c_str(), path.c_str());
    }
}
