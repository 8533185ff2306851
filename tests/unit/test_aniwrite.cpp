// aniwrite: the animation file's layout byte for byte, the same bytes on
// every run, and descriptions that cannot make a valid file are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "subprocess.h"

static RunResult write_Ani(const std::string& desc)
{
    return run_In_Dir({"/bin/sh", "-c", std::string(MORVEK_ANIWRITE) + " d.txt out.ani && cat out.ani"},
                      {{"d.txt", desc}});
}

static float float_At(const std::string& s, size_t at)
{
    float f;
    memcpy(&f, s.data() + at, 4);
    return f;
}

TEST(AniWrite, LayoutOfHeaderAndTrackRecords)
{
    RunResult r = write_Ani("keys 2\nsprite a disc 2 9\nsprite bb box 3 1 4\n"
                            "track bb\nkey 1.5 2 64 0\nkey -3 4 0 1\ntrack a\nkey 0 0 0 0\nkey 5 6 7 2\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string& s = r.out;
    ASSERT_EQ(s.size(), 13u + 2 * (13 + 13 * 2));
    EXPECT_EQ(s.substr(0, 13), std::string("ANIMATION\x02\x00\x03\x00", 13));
    EXPECT_EQ(s.substr(13, 13), std::string("bb\0\0\0\0\0\0\0\0\0\0\0", 13));
    const float first[] = {1.5f, -3, 2, 4, 64, 0};   // all x, all y, all angles
    for (int i = 0; i < 6; i++) EXPECT_EQ(float_At(s, 26 + 4 * i), first[i]) << i;
    EXPECT_EQ(s.substr(50, 2), std::string("\x00\x01", 2));
    EXPECT_EQ(s.substr(52, 2), std::string("a\0", 2));
    EXPECT_EQ(s.back(), 2);
    EXPECT_EQ(write_Ani("keys 2\nsprite a disc 2 9\nsprite bb box 3 1 4\n"
                        "track bb\nkey 1.5 2 64 0\nkey -3 4 0 1\ntrack a\nkey 0 0 0 0\nkey 5 6 7 2\n")
                  .out,
              s);
}

TEST(AniWrite, RefusesDescriptionsThatMakeNoValidFile)
{
    const char* bad[] = {
        "sprite a disc 2 9\n",                                  // no keys
        "keys 0\n",                                             // keys out of range
        "keys 2\ntrack a\n",                                    // undefined sprite
        "keys 2\nsprite toolongname disc 2 9\n",                // name over 8 characters
        "keys 2\nsprite a disc 2 9\ntrack a\nkey 0 0 0 0\n",    // a key missing
        "keys 1\nsprite a disc 2 9\ntrack a\nkey 0 0 0 0\nkey 0 0 0 0\n",
        "keys 1\nsprite a blob 2 9\n",                          // unknown shape
    };
    for (const char* d : bad) EXPECT_NE(write_Ani(d).code, 0) << d;
}
