// The main of every unit test program: GoogleTest's own, plus a guard for
// the engine's way of ending. The engine's fatal paths and its orderly ends
// call exit(), with code 0 for several of them; reached inside a test, that
// would end the test program as if every test had passed. The guard turns a
// process exit while the tests run into a failure that names the test.
// Exits a test means to reach belong in EXPECT_EXIT (whose child process
// the guard leaves alone) or behind the engine's exit hook.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

pid_t test_Process = 0;   // the process that runs the tests; a forked child is not it
bool running = false;     // inside RUN_ALL_TESTS

void fail_Exit()
{
    if (!running || getpid() != test_Process) return;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    fflush(stdout);
    if (test)
        fprintf(stderr, "\n*** the process exited during test %s.%s\n", test->test_suite_name(), test->name());
    else
        fprintf(stderr, "\n*** the process exited while the tests ran, outside a test\n");
    _exit(1);
}

// A death test of the "threadsafe" style runs in a new instance of the
// program with this flag; its exit is the point of the test.
bool death_Test_Child(int argc, char** argv)
{
    for (int i = 1; i < argc; i++)
        if (strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    // Before InitGoogleTest, which takes its own flags out of argv.
    if (!death_Test_Child(argc, argv)) {
        test_Process = getpid();
        atexit(fail_Exit);
    }
    ::testing::InitGoogleTest(&argc, argv);
    running = true;
    int result = RUN_ALL_TESTS();
    running = false;
    return result;
}
