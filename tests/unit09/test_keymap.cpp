// Key map files, through keysrun09 in a directory of its own: the two
// binding forms, comments and stray lines, rebinding, the last code, and
// the exits for a missing file and a code outside 0..255.
#include <gtest/gtest.h>

#include <string>

#include "keymap.h"
#include "scene_fixture.h"
#include "subprocess.h"

static RunResult load_Keys(const std::string& keymap)
{
    return run_In_Dir({MORVEK_KEYSRUN09, "keys.txt"},
                      {{"keys.txt", keymap},
                       {"s1.plg", "output=constant(k=1);\n"},
                       {"s2.plg", "output=constant(k=2);\n"},
                       {"s3.plg", "x=constant(k=3);\noutput=constant(k=[x*10]);\n"}});
}

TEST(KeyMap, BindingsAndWhatTheyBind)
{
    struct Case {
        const char* keymap;
        const char* bound;   // "last N" and the "CODE VALUE" lines
    } cases[] = {
        {"'1':s1.plg\n", "last 49\n49 1\n"},
        {"'1':s1.plg", "last 49\n49 1\n"},   // no line end after the last line
        {"32:s2.plg\n'T':s3.plg\n", "last 84\n32 2\n84 30\n"},
        // the same key twice, as a character and as a code: the later wins
        {"'T':s1.plg\n84:s2.plg\n", "last 84\n84 2\n"},
        {"# '1':s1.plg\n0:s1.plg\n255: s2.plg trailing words\n", "last 255\n0 1\n255 2\n"},
        // lines in neither form are skipped; so is a leading "#" of any kind
        {"\nfree text\n'1'=s1.plg\n'1':\n7 :s1.plg\n#9:s1.plg\n2:s2.plg\n", "last 2\n2 2\n"},
        {"# nothing bound\n", "last -1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keymap);
        RunResult r = load_Keys(c.keymap);
        EXPECT_EQ(r.code, 0);
        std::string out = r.out;
        // the trace: the key map, then each scene compiled
        ASSERT_EQ(out.rfind(" <keys.txt>\n", 0), 0u);
        EXPECT_EQ(out.substr(out.find("last ")), c.bound);
    }
}

TEST(KeyMap, TraceNamesEveryScene)
{
    RunResult r = load_Keys("'1':s1.plg\n'2':s3.plg\n");
    // the expression of s3.plg adds its context line to the compile trace
    EXPECT_EQ(r.out, " <keys.txt>\n <s1.plg>\n <s3.plg>\n \xFE output:constant [x*10]\nlast 50\n49 1\n50 30\n");
}

TEST(KeyMap, ALineLongerThanItsBufferIsOneLine)
{
    // 300 characters: the tail "2:s2.plg" must not be read as a binding
    std::string keymap = "# " + std::string(290, 'x') + "2:s2.plg\n'1':s1.plg\n";
    // a scene name of 300 characters is cut, not overrun
    keymap += "3:" + std::string(300, 'n') + "\n";
    RunResult r = load_Keys(keymap);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.find("50 "), std::string::npos);
    EXPECT_NE(r.out.find(" Error: file '" + std::string(253, 'n') + "' not found !\n"), std::string::npos);
}

TEST(KeyMap, Exits)
{
    struct Case {
        const char* keymap;   // null: no key map file
        const char* out;
        int code;
    } cases[] = {
        {nullptr, " Error: file 'keys.txt' not found !\n", 0},
        {"'1':s1.plg\n256:s2.plg\n", " <keys.txt>\n <s1.plg>\n Error: unknown scan code for script 's2.plg' !\n", 0},
        {"-1:s2.plg\n", " <keys.txt>\n Error: unknown scan code for script 's2.plg' !\n", 0},
        {"99999999999999999999:s2.plg\n", " <keys.txt>\n Error: unknown scan code for script 's2.plg' !\n", 0},
        // a character above 127 is a negative signed byte
        {"'\xe9':s2.plg\n", " <keys.txt>\n Error: unknown scan code for script 's2.plg' !\n", 0},
        {"'1':missing.plg\n", " <keys.txt>\n Error: file 'missing.plg' not found !\n", 0},
        {"'1':empty.plg\n", " <keys.txt>\n <empty.plg>\n-> Error: plg_Get(): label 'output' doesn't exists !\n", 1},
        {"'1':nooutput.plg\n",
         " <keys.txt>\n <nooutput.plg>\n-> Error: plg_Get(): label 'output' doesn't exists !\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        std::map<std::string, std::string> files = {{"s1.plg", "output=constant(k=1);\n"},
                                                    {"empty.plg", "# no statement\n"},
                                                    {"nooutput.plg", "x=constant(k=1);\n"}};
        if (c.keymap) files["keys.txt"] = c.keymap;
        RunResult r = run_In_Dir({MORVEK_KEYSRUN09, "keys.txt"}, files);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.code, c.code);
    }
}

TEST(KeyMap, ANulByteEndsTheTextOfItsLineOnly)
{
    // The NUL ends the first binding's file name; the next line is read as
    // usual, not taken for the rest of a cut line.
    RunResult r = load_Keys(std::string("1:s1.plg\0junk\n2:s2.plg\n3:s3.plg\n", 32));
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.substr(r.out.find("last ")), "last 3\n1 1\n2 2\n3 30\n");
}

using KeyMapDir = SceneDir;

// The key map's exits are those of a missing file: the driver's shut-down
// (music and display) comes before the message.
TEST_F(KeyMapDir, ExitsShutDownBeforeTheirMessage)
{
    struct Case {
        const char* keymap;   // null: no key map file
        const char* out;
    } cases[] = {
        {nullptr, "shut down\n Error: file 'keys.txt' not found !\n"},
        {"256:s1.plg\n", " <keys.txt>\nshut down\n Error: unknown scan code for script 's1.plg' !\n"},
        {"'1':missing.plg\n", " <keys.txt>\nshut down\n Error: file 'missing.plg' not found !\n"},
    };
    plg_Shutdown = [] { printf("shut down\n"); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        std::filesystem::remove(dir / "keys.txt");
        if (c.keymap) write("keys.txt", c.keymap);
        ExitCapture e = capture_Exit([] { plg_LoadKeys("keys.txt"); });
        EXPECT_EQ(e.out, c.out);
        EXPECT_EQ(e.code, 0);
    }
    plg_Shutdown = nullptr;
}
