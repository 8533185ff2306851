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

// The animation may be neither one of the sprite pictures written beside it
// nor the description, however the path is spelt; two pictures may not be
// one file either. Such a run is refused and writes nothing.
TEST(AniWrite, RefusesAnOutputThatIsAnotherOfItsFiles)
{
    const std::string desc = "keys 1\nsprite ball disc 2 9\nsprite box box 2 2 5\ntrack ball\nkey 0 0 0 0\n";
    struct Case {
        const char* what;
        std::string setup, out, message;
    } cases[] = {
        {"the sprite's picture", "", "dir/ball.png", "outputs 'dir/ball.png' and 'dir/ball.png' are one file"},
        {"the picture spelt with a dot", "", "dir/./ball.png", "outputs 'dir/./ball.png' and 'dir/./ball.png'"},
        {"a link to the picture", "ln -s ball.png dir/alias.ani; ", "dir/alias.ani",
         "outputs 'dir/alias.ani' and 'dir/ball.png' are one file"},
        {"two pictures through a link", "ln -s box.png dir/ball.png; ", "dir/x.ani",
         "outputs 'dir/ball.png' and 'dir/box.png' are one file"},
        {"the description", "", "d.txt", "output 'd.txt' is the input 'd.txt'"},
    };
    for (const Case& c : cases) {
        std::string script = "mkdir dir; " + c.setup + "\"$0\" d.txt " + c.out +
                             "; c=$?; for f in dir/* *.png *.ani; do [ -f \"$f\" ] && echo \"$f\"; done; "
                             "cmp -s d.txt d.orig || echo changed; exit $c";
        RunResult r = run_In_Dir({"/bin/sh", "-c", script, MORVEK_ANIWRITE}, {{"d.txt", desc}, {"d.orig", desc}});
        EXPECT_EQ(r.code, 1) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.what;
    }
    RunResult r = run_In_Dir({"/bin/sh", "-c", "mkdir dir; \"$0\" d.txt dir/./b.ani && ls dir", MORVEK_ANIWRITE},
                             {{"d.txt", desc}});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "b.ani\nball.png\nbox.png\n");
}
