// The unit test programs' main: a process exit while a test runs fails the
// program and names the test; a death test's own exit, in either style of
// child process, stays what the test expects.
#include <gtest/gtest.h>

#include <string>

#include "subprocess.h"

TEST(ExitGuard, ExitInsideATestFailsAndDeathTestsStillPass)
{
    struct Case {
        const char* test;
        const char* style;
        int code;
        const char* err;
    } cases[] = {
        {"Probe.Exits", "fast", 1, "exited during test Probe.Exits"},
        {"Probe.DeathTest", "fast", 0, ""},        // the forked child exits
        {"Probe.DeathTest", "threadsafe", 0, ""},  // the child is a new run of the program
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.test) + " " + c.style);
        RunResult r = run_In_Dir({MORVEK_EXITPROBE, std::string("--gtest_filter=") + c.test,
                                  std::string("--gtest_death_test_style=") + c.style},
                                 {});
        EXPECT_EQ(r.code, c.code) << r.out << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}
