// A temporary directory holding a "ralvento.plg", made the current directory
// for the test, so sections can be compiled in-process.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "morvek.h"

class ScriptDir : public ::testing::Test {
protected:
    std::filesystem::path old, dir;
    Script* chain = nullptr;

    void SetUp() override
    {
        old = std::filesystem::current_path();
        char tmpl[] = "/tmp/morvek-script-XXXXXX";
        dir = mkdtemp(tmpl);
        std::filesystem::current_path(dir);
    }
    void TearDown() override
    {
        delete chain;
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
    void write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    // Compiles a section the way the driver does: newest node as master.
    Script* compile(const std::string& script, const char* section)
    {
        write("ralvento.plg", script);
        chain = Load_Script(section, nullptr);
        if (chain) chain->set_Master(chain);
        return chain;
    }
};
