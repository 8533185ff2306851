// LoadLibraryA and its companions over dlopen. The program's own folder is
// found through /proc/self/exe, so a library beside the program is found
// whatever the current folder is.
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "win32.h"

static std::string program_Folder()
{
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    path[n] = 0;
    char* slash = strrchr(path, '/');
    if (!slash) return "";
    return std::string(path, slash - path);
}

static HMODULE open_Library(const std::string& path)
{
    if (access(path.c_str(), R_OK) != 0) return nullptr;
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

HMODULE LoadLibraryA(const char* name)
{
    if (!name || !*name) return nullptr;
    if (strchr(name, '/')) return open_Library(name);
    std::string folder = program_Folder();
    HMODULE m = folder.empty() ? nullptr : open_Library(folder + "/" + name);
    return m ? m : open_Library(std::string("./") + name);
}

FARPROC GetProcAddress(HMODULE module, const char* name)
{
    if (!module || !name) return nullptr;
    return (FARPROC)dlsym(module, name);
}

int FreeLibrary(HMODULE module)
{
    return module && dlclose(module) == 0;
}
