/*
 * Builds a throwaway directory under /tmp from a name-to-contents map and forks a child that
 * changes into it. The child sends its standard output and error to two files there, adds the
 * environment entries and execs argv[0] by path, so argv[0] must be a path rather than a bare
 * command name. The parent waits, reads both files back, turns the wait status into a code and
 * removes the directory. run_Plg puts the plgrun driver before its arguments and supplies the
 * script as ralvento.plg.
 */
#include "subprocess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

static std::string read_All(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

RunResult run_In_Dir(const std::vector<std::string>& argv, const std::map<std::string, std::string>& files,
                     const std::vector<std::string>& env)
{
    char tmpl[] = "/tmp/morvek-test-XXXXXX";
    fs::path dir = mkdtemp(tmpl);
    for (auto& [name, contents] : files) {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary) << contents;
    }
    pid_t pid = fork();
    if (pid == 0) {
        // Setup failures exit 126, and a failed exec exits 127.
        if (chdir(dir.c_str()) != 0) _exit(126);
        if (!freopen("stdout.txt", "w", stdout) || !freopen("stderr.txt", "w", stderr)) _exit(126);
        // putenv keeps the pointer it is given, so each entry gets its own heap copy.
        for (auto& e : env) putenv(strdup(e.c_str()));
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    RunResult r;
    r.out = read_All(dir / "stdout.txt");
    r.err = read_All(dir / "stderr.txt");
    // A child killed by a signal reports 128 plus the signal number, so a segmentation fault
    // (signal 11) gives 139.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    fs::remove_all(dir);
    return r;
}

RunResult run_Plg(const std::string& script, const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {MORVEK_PLGRUN};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_In_Dir(argv, {{"ralvento.plg", script}});
}
