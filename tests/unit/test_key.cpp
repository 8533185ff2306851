// KeyB: key words, clamping with its min winning over its max, stepping
// through the key map, and the start value read once.
#include <gtest/gtest.h>

#include <cstring>

#include "key.h"
#include "script_fixture.h"
#include "subprocess.h"

// key() compiles a one-line script that declares a key plugin named k and hands back that plugin.
class KeyTest : public ScriptDir {
protected:
    void TearDown() override
    {
        // The key map is global, so keys held in one test would otherwise still count as held in
        // the next.
        memset(plg_KeyMap, 0, sizeof plg_KeyMap);
        ScriptDir::TearDown();
    }
    KeyB* key(const std::string& params)
    {
        // Only one chain is kept at a time, so the KeyB from an earlier key() call should not be
        // used after another call.
        delete chain;
        chain = compile("x.plg\nk:key(" + params + ");\n}\n", "x.plg");
        return (KeyB*)chain->plg_Get("k");
    }
};

TEST_F(KeyTest, KeyWords)
{
    // An apostrophe takes the byte code of the next character ('a is 97); digits are read up to
    // the first other character.
    struct Case {
        const char* params;
        int inc, dec;
        const char* what;
    } cases[] = {
        {"inc='a,dec=40", 97, 40, "apostrophe: the byte code; digits: the number"},
        {"", -1, -1, "absent: no key"},
        {"inc=up,dec='", -1, -1, "unreadable word and a lone apostrophe: no key"},
        {"inc=12x,dec=0", 12, 0, "digits up to the first other character"},
        {"inc=255,dec=+7", 255, 7, "highest code and a sign"},
    };
    for (const Case& c : cases) {
        KeyB* k = key(c.params);
        EXPECT_EQ(k->inc, c.inc) << c.what;
        EXPECT_EQ(k->dec, c.dec) << c.what;
    }
    // 0xE9 must come back as 233, its unsigned value, not as a negative char.
    EXPECT_EQ(key("inc='\xe9")->inc, 0xe9) << "a character above 127 as its unsigned byte";
}

TEST_F(KeyTest, ClampsToMinAndMax)
{
    struct Case {
        const char* params;
        float want;
        const char* what;
    } cases[] = {
        {"", 0.0f, "defaults: start 0 within [0, 1]"},
        {"min=0,max=1,start=5", 1.0f, "start above max"},
        {"min=0,max=1,start=-5", 0.0f, "start below min"},
        {"min=2,max=1,start=1.5", 2.0f, "min above max: the min wins"},
        {"min=-3,max=3,start=0.25", 0.25f, "inside"},
    };
    for (const Case& c : cases) {
        KeyB* k = key(c.params);
        EXPECT_EQ(plg_Value(k), c.want) << c.what;
        // Asking a second time must give the same value while no key is held.
        EXPECT_EQ(plg_Value(k), c.want) << c.what << " (asked again)";
    }
}

TEST_F(KeyTest, HeldKeysStepOncePerRequest)
{
    // Starting at 0.5 with a step of 0.25, holding 'a moves the value up 0.75, then 1.0, where the
    // max stops it.
    KeyB* k = key("inc='a,dec='z,min=0,max=1,start=0.5,step=0.25");
    EXPECT_EQ(plg_Value(k), 0.5f) << "no key held: nothing moves";
    plg_KeyMap['a'] = 1;
    EXPECT_EQ(plg_Value(k), 0.75f);
    EXPECT_EQ(plg_Value(k), 1.0f);
    EXPECT_EQ(plg_Value(k), 1.0f) << "held at max";
    plg_KeyMap['z'] = 1;
    // Holding both keys applies +0.25 and -0.25 on the same request, so the value stays at 1.0.
    EXPECT_EQ(plg_Value(k), 1.0f) << "both keys: both steps";
    plg_KeyMap['a'] = 0;
    EXPECT_EQ(plg_Value(k), 0.75f);
    EXPECT_EQ(plg_Value(k), 0.5f);
    EXPECT_EQ(plg_Value(k), 0.25f);
    EXPECT_EQ(plg_Value(k), 0.0f);
    EXPECT_EQ(plg_Value(k), 0.0f) << "held at min";
}

static clock_t fake_Ticks;
static clock_t fake_Clock()
{
    return fake_Ticks;
}

TEST_F(KeyTest, StartIsAskedOnceAtConstruction)
{
    // The clock is replaced so the oscillator's input is fixed: 300000 ticks while the key is
    // built, 900000 afterwards.
    plg_Clock = fake_Clock;
    plg_Freq = 1;
    plg_Time = 0;
    fake_Ticks = 300000;
    chain = compile("x.plg\nt:oscilator(fce=4);\nk=key(start=t);\n}\n", "x.plg");
    PlugIn* k = chain->plg_Get("k");
    fake_Ticks = 900000;
    // 0.3 is the value the start took at construction; the later clock reading is never asked for.
    EXPECT_FLOAT_EQ(plg_Value(k), 0.3f);
    // The real clock and the frequency are put back so later tests are not affected.
    plg_Clock = clock;
    plg_Freq = 0;
}

// The errors end the process, so each script is run in a child and its exit code and output are
// checked.
TEST(KeyErrors, MessagesAndExitCodes)
{
    struct Case {
        const char* what;
        std::string script;
        std::string line;
    } cases[] = {
        {"code above 255", "x.plg\nk:key(inc=256);\n}\n", "-> Error: scan code out of range !\n"},
        {"negative code", "x.plg\nk:key(dec=-1);\n}\n", "-> Error: scan code out of range !\n"},
        {"code beyond long", "x.plg\nk:key(inc=99999999999999999999);\n}\n", "-> Error: scan code out of range !\n"},
        {"a start whose construction asks the key", "x.plg\nk=key(start=p);\np:path(num=3,type=k,y=1,2,3);\n}\n",
         "-> Error: key asked for a value while it is being built !\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = run_Plg(c.script, {"x.plg", "k"});
        EXPECT_EQ(r.code, 1) << r.out << r.err;
        // Only the error line has to appear somewhere in the output; anything else printed is
        // allowed.
        EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
    }
}
