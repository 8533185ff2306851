// Small 3DS files built chunk by chunk for the scene tests, and the intro
// scene made by 3dswrite from a description.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <initializer_list>
#include <string>
#include <vector>

#include "load3ds.h"

struct Bytes {
    std::string b;
    Bytes& u16(unsigned v) { return raw(&v, 2); }
    Bytes& u32(uint32_t v) { return raw(&v, 4); }
    Bytes& f32(float v) { return raw(&v, 4); }
    Bytes& floats(std::initializer_list<float> v)
    {
        for (float f : v) f32(f);
        return *this;
    }
    Bytes& str(const std::string& s) { return raw(s.c_str(), s.size() + 1); }
    Bytes& add(const std::string& s)
    {
        b += s;
        return *this;
    }
    Bytes& raw(const void* p, size_t n)
    {
        b.append((const char*)p, n);
        return *this;
    }
};

// A chunk: id, length including the header, then data and sub-chunks.
inline std::string chunk(unsigned id, const std::string& data)
{
    return Bytes().u16(id).u32((uint32_t)data.size() + 6).add(data).b;
}

// A track chunk with the key count in the track header's bytes 10..13.
inline std::string track(unsigned id, uint32_t count, const std::string& keys)
{
    return chunk(id, Bytes().u16(0).u32(0).u32(0).u32(count).add(keys).b);
}

inline std::string key(uint32_t frame, std::initializer_list<float> v, unsigned flags = 0)
{
    Bytes k;
    k.u32(frame).u16(flags);
    for (int bit = 0; bit < 5; bit++)
        if (flags & (1u << bit)) k.f32(99);
    return k.floats(v).b;
}

// Parts of a one-triangle scene; tests replace the part they are about.
struct MiniScene {
    std::string materials = chunk(0xAFFF, chunk(0xA000, Bytes().str("m").b));
    std::string vertices = chunk(0x4110, Bytes().u16(3).floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).b);
    std::string faces = chunk(0x4120, Bytes().u16(1).u16(0).u16(1).u16(2).u16(0).b +
                                          chunk(0x4130, Bytes().str("m").u16(1).u16(0).b));
    std::string mapping = chunk(0x4140, Bytes().u16(3).floats({0, 0, 1, 0, 0, 1}).b);
    std::string matrix = chunk(0x4160, Bytes().floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}).b);
    std::string meshFirst;   // chunks at the start of the Object Mesh
    std::string meshExtra;   // more chunks inside the Tri-Mesh
    std::string objects;     // more Object Blocks
    std::string camera = chunk(0x4000, Bytes().str("cam").b + chunk(0x4700, std::string(32, '\0')));
    std::string rotation = track(0xB021, 1, key(0, {0, 0, 0, 1}));
    std::string position = track(0xB020, 1, key(0, {0, 0, 0}));
    std::string nodes;       // more Track info chunks
    std::string cameraTracks = chunk(0xB003, chunk(0xB010, Bytes().str("cam").u32(0).u16(0xFFFF).b) +
                                                 track(0xB020, 1, key(0, {0, -10, 0}))) +
                               chunk(0xB004, chunk(0xB010, Bytes().str("cam").u32(0).u16(0xFFFF).b) +
                                                 track(0xB020, 1, key(0, {0, 0, 0})));

    std::string tri() const { return chunk(0x4100, vertices + mapping + faces + matrix + meshExtra); }
    std::string bytes() const
    {
        std::string mesh = chunk(0x3D3D, meshFirst + materials + chunk(0x4000, Bytes().str("tri").b + tri()) + objects + camera);
        std::string node = chunk(0xB002, chunk(0xB030, Bytes().u16(0).b) +
                                             chunk(0xB010, Bytes().str("tri").u32(0).u16(0xFFFF).b) + position +
                                             rotation);
        return chunk(0x4D4D, mesh + chunk(0xB000, node + nodes + cameraTracks));
    }
};

inline Scene3DS* load_Bytes(const std::string& b)
{
    return load_3DS_Memory(b.data(), b.size());
}

// An Object Block with a one-triangle mesh and its keyframer node.
inline std::string object_Block(const std::string& name)
{
    MiniScene m;
    return chunk(0x4000, Bytes().str(name).b + m.tri());
}

inline std::string object_Node(const std::string& name, unsigned id, unsigned parent)
{
    return chunk(0xB002, chunk(0xB030, Bytes().u16(id).b) + chunk(0xB010, Bytes().str(name).u32(0).u16(parent).b) +
                             track(0xB020, 1, key(0, {0, 0, 0})) + track(0xB021, 1, key(0, {0, 0, 0, 1})));
}

// The folder where the tests of one process write their scene files: made
// at its first use, removed with what it holds when the process ends (not
// by a forked child that ends before it).
inline const std::string& s3d_Dir()
{
    struct Folder {
        pid_t owner = getpid();
        std::string path = "/tmp/morvek-s3d-" + std::to_string(owner);
        Folder() { std::filesystem::create_directories(path); }
        ~Folder()
        {
            std::error_code ignored;
            if (getpid() == owner) std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return folder.path;
}

// Runs 3dswrite on a description; the scene file's path, or "" on failure.
inline std::string write_3DS(const std::string& desc, const std::string& name)
{
    const std::string& dir = s3d_Dir();
    std::string txt = dir + "/" + name + ".txt", out = dir + "/" + name + ".3ds";
    FILE* f = fopen(txt.c_str(), "wb");
    if (!f) return "";
    fwrite(desc.data(), 1, desc.size(), f);
    fclose(f);
    std::string cmd = std::string(MORVEK_3DSWRITE " ") + txt + " " + out;
    return std::system(cmd.c_str()) == 0 ? out : "";
}
