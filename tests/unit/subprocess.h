// Runs a test program in a fresh temporary directory holding the given
// files, and returns what it printed and its exit code.
#pragma once

#include <map>
#include <string>
#include <vector>

struct RunResult {
    std::string out;   // standard output
    std::string err;   // standard error
    int code;          // exit code; 128 + signal when killed
};

// Writes `files` (name -> contents) into a new directory under /tmp, runs
// `argv` there with `env` added, and removes the directory afterwards.
RunResult run_In_Dir(const std::vector<std::string>& argv, const std::map<std::string, std::string>& files,
                     const std::vector<std::string>& env = {});

// plgrun (tests/driver) on a script file.
RunResult run_Plg(const std::string& script, const std::vector<std::string>& args);
