// A temporary directory made the current directory for the test, where
// version 0.9 scene files are written and compiled in-process as the driver
// does (the newest declaration the master of all), and plgrun09 runs on them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>

#include "morvek.h"
#include "subprocess.h"

class SceneDir : public ::testing::Test {
protected:
    std::filesystem::path old, dir;
    Script* chain = nullptr;

    void SetUp() override
    {
        old = std::filesystem::current_path();
        char tmpl[] = "/tmp/morvek09-scene-XXXXXX";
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
    Script* compile(const std::string& text)
    {
        write("scene.plg", text);
        chain = Load_Script("scene.plg", nullptr);
        chain->master = chain;
        if (chain->prev) chain->prev->set_Master(chain);
        return chain;
    }
    Script* find(const char* label)
    {
        Script* s = chain;
        while (s && std::string(s->label) != label) s = s->prev;
        return s;
    }
};

// plgrun09 SCENE LABEL [N] on the files given, scene.plg being the scene.
inline RunResult run09(const std::map<std::string, std::string>& files, const std::string& label,
                       const std::string& n = "1")
{
    return run_In_Dir({MORVEK_PLGRUN09, "scene.plg", label, n}, files);
}

// Runs `f`, which is to end the program through the engine's exit, and
// returns the exit code and what was printed meanwhile; the test goes on.
struct ExitCapture {
    int code;
    std::string out;
};

inline std::jmp_buf exit_jump;
inline int exit_code;

inline ExitCapture capture_Exit(const std::function<void()>& f)
{
    ExitCapture r = {-1, ""};
    plg_OnExit = [](int code) {
        exit_code = code;
        std::longjmp(exit_jump, 1);
    };
    testing::internal::CaptureStdout();
    if (setjmp(exit_jump) == 0) f();
    else r.code = exit_code;
    r.out = testing::internal::GetCapturedStdout();
    plg_OnExit = nullptr;
    return r;
}
