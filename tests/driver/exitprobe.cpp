// Test helper: a small test program on the unit tests' own main, for the
// tests of that main's exit guard. Run one test of it with --gtest_filter:
//
//   Probe.Exits        ends the process with exit(0) inside the test
//   Probe.DeathTest    a death test whose child ends with exit(0)
#include <gtest/gtest.h>

#include <cstdlib>

TEST(Probe, Exits)
{
    exit(0);
}

TEST(Probe, DeathTest)
{
    EXPECT_EXIT(exit(0), ::testing::ExitedWithCode(0), "");
}
