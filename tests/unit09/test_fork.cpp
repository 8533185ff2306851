// Fork and Selector: trace lines of the four types, the construction errors,
// the selection rules frame by frame (wrap, cancel, last key wins, time
// thresholds, Space) and a selector entry that is missing.
#include <gtest/gtest.h>

#include <cmath>

#include "fork.h"
#include "plugin_fixture.h"
#include "scene_fixture.h"

using Switches = SceneDir;

// Returns the text printed while chain->plg_Get(label) ran, which is the trace of that build, and
// hands the plug-in back through out. The capture has to start before the call, or the trace would
// go to the console instead of into the returned string.
static std::string built(Script* chain, const char* label, PlugIn** out)
{
    testing::internal::CaptureStdout();
    *out = chain->plg_Get(label);
    return testing::internal::GetCapturedStdout();
}

// The lines differ by type. Types 0 and 2 show num and on. Type 1 lists its codes as k0, k1 and so
// on, counted from 0, although the scene names them k1 onwards. Type 3 prints its thresholds with
// six decimals. A selector shows no on. Character literals appear as their codes ('A' is 65), and
// key=88.9 is truncated to 88.
TEST_F(Switches, TraceLines)
{
    struct Case {
        const char* scene;
        const char* trace;
    } cases[] = {
        {"a:fork(num=3,inc='A',dec=66);", " \xFE a:fork (num=3,on=1,inc=65,dec=66)\n"},
        {"a:fork(num=2,type=2,key='X');", " \xFE a:fork (num=2,on=1,key=88)\n"},
        {"a:fork(num=3,type=1,k1='1',k2='2',k3=51);", " \xFE a:fork (on=1,k0=49,k1=50,k2=51)\n"},
        {"a:fork(num=3,type=3,t1=0,t2=5,t3=10);", " \xFE a:fork (t0=0.000000,t1=5.000000,t2=10.000000)\n"},
        {"a:selector(num=2,inc='A',dec='B');", " \xFE a:selector (num=2,inc=65,dec=66)\n"},
        {"a:selector(num=2,type=2,key=88.9);", " \xFE a:selector (num=2,key=88)\n"},
        {"a:selector(num=2,type=1,k1='1',k2='2');", " \xFE a:selector (k0=49,k1=50)\n"},
        {"a:selector(num=2,type=3,t1=-1.5,t2=2);", " \xFE a:selector (t0=-1.500000,t1=2.000000)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        compile(c.scene);
        PlugIn* p;
        EXPECT_EQ(built(chain, "a", &p), c.trace);
        // Freeing the chain and nulling it keeps TearDown from deleting it a second time, and each
        // case builds from a scene of its own.
        delete chain;
        chain = nullptr;
    }
}

// Scan codes of 300, 256 and -1 are all refused. In the last case, a's 40000 entries and a itself
// count 40001 and are built. b's entries would bring the count to 80002, so b stops even though
// 40000 alone stays under the limit.
TEST_F(Switches, ConstructionErrors)
{
    struct Case {
        const char* scene;
        const char* out;
    } cases[] = {
        {"a:fork(num=1);", " \xFE a:fork \n\n-> Error: number of forked streams must be grater then 1 !\n"},
        {"a:selector(num=1);", " \xFE a:selector \n\n-> Error: number of forked streams must be grater then 1 !\n"},
        {"a:fork(num=2,type=4);", " \xFE a:fork \n\n-> Error: unknown type !\n"},
        {"a:selector(num=2,type=-1);", " \xFE a:selector \n\n-> Error: unknown type !\n"},
        {"a:fork(num=2,type=2,key=300);", " \xFE a:fork \n\n-> Error: scan code out of range !\n"},
        {"a:fork(num=2,type=2,key=x1);", " \xFE a:fork \n\n-> Error: scan code out of range !\n"},
        {"a:fork(num=2,inc=-1,dec=2);", " \xFE a:fork \n\n-> Error: scan code out of range !\n"},
        {"a:selector(num=2,type=2,key=300);", " \xFE a:selector \n\n-> Error: scan code out of range !\n"},
        {"a:selector(num=2,type=1,k1='1',k2=256);", " \xFE a:selector \n\n-> Error: scan code out of range !\n"},
        // Each entry counts as a plug-in the scene builds, the switch itself
        // one more: 65536 in all, stopped before any entry, code or
        // threshold is read or printed.
        {"a:fork(num=65536,inc=65,dec=66);",
         " \xFE a:fork \n\n-> Error: 65536 entries pass the 65536 plug-ins a scene may build !\n"},
        {"a:fork(num=100000000,inc=65,dec=66);",
         " \xFE a:fork \n\n-> Error: 100000000 entries pass the 65536 plug-ins a scene may build !\n"},
        {"a:selector(num=100000000,type=1,k1=65);",
         " \xFE a:selector \n\n-> Error: 100000000 entries pass the 65536 plug-ins a scene may build !\n"},
        {"a:selector(num=2000000000,type=3,t1=1);",
         " \xFE a:selector \n\n-> Error: 2000000000 entries pass the 65536 plug-ins a scene may build !\n"},
        {"a:fork(num=40000,inc=65,dec=66,s1=b);\nb:fork(num=40000,inc=65,dec=66);",
         " \xFE a:fork (num=40000,on=1,inc=65,dec=66)\n \xFE b:fork \n\n"
         "-> Error: 40000 entries pass the 65536 plug-ins a scene may build !\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        compile(c.scene);
        // The engine's exit jumps back into capture_Exit, so the loop goes on to the next case
        // after each error.
        ExitCapture e = capture_Exit([&] { chain->plg_Get("a"); });
        EXPECT_EQ(e.code, 1);
        EXPECT_EQ(e.out, c.out);
        delete chain;
        chain = nullptr;
    }
}

// One requested frame: the keys held during it, the value given to tm, and the entry expected.
struct Frame {
    std::vector<int> keys;
    float time;
    int want;   // the entry chosen, counted from 1
};

// A selector over the entries 1, 2 and 3 (each answers its own number),
// asked once per frame with the keys of the frame pulsed.
static void run_Frames(Script* chain, const std::vector<Frame>& frames)
{
    PlugIn* sel;
    built(chain, "s", &sel);
    // tm is the selector's time source. Its k is set before each request, and the selector reads
    // it again every time.
    Constant* tm = (Constant*)chain->plg_Get("tm");
    int n = 0;
    for (const Frame& f : frames) {
        press(f.keys);
        tm->k = f.time;
        EXPECT_EQ(sel->Plug(), f.want) << "frame " << n++;
    }
    // Releasing every key keeps a held key from reaching the next case or test.
    press({});
}

// Type 0 starts on 1. B wraps down to 3, A wraps up to 1, and A and B together leave 1 as it was.
// With no key the choice stays on 2, Space returns to 1, and Space with A ends on 2. Type 1 given
// 3 and 1 together picks 3. Type 2's X steps 1, 2, 3 and wraps back to 1.
TEST_F(Switches, SelectionRules)
{
    struct Case {
        const char* params;
        std::vector<Frame> frames;
    } cases[] = {
        {"type=0,inc='A',dec='B'",
         {{{}, 0, 1}, {{'B'}, 0, 3}, {{'A'}, 0, 1}, {{'A', 'B'}, 0, 1}, {{'A'}, 0, 2}, {{}, 0, 2}, {{' '}, 0, 1},
          {{' ', 'A'}, 0, 2}}},
        {"type=1,k1='1',k2='2',k3='3'",
         {{{'2'}, 0, 2}, {{}, 0, 2}, {{'3', '1'}, 0, 3}, {{'1'}, 0, 1}, {{'3'}, 0, 3}, {{' '}, 0, 1}}},
        {"type=2,key='X'", {{{'X'}, 0, 2}, {{'X'}, 0, 3}, {{'X'}, 0, 1}, {{'X'}, 0, 2}, {{' '}, 0, 1}}},
        // thresholds 0, 5, 10: the last one passed wins, equal values do
        // not pass, no pass keeps the choice, Space does nothing, a time
        // that is not a number passes them all
        {"type=3,t1=0,t2=5,t3=10",
         {{{}, 7, 2}, {{}, 5, 1}, {{}, -1, 1}, {{}, 11, 3}, {{}, -1, 3}, {{' '}, -1, 3}, {{' '}, 0, 3}, {{}, 0.5, 1},
          {{}, NAN, 3}, {{}, 0.5, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        // Entries v1 to v3 are constants answering 1, 2 and 3, so the value read is the entry
        // chosen.
        compile(std::string("tm=constant(k=0);\ns:selector(num=3,time=tm,") + c.params + ",v1=1,v2=2,v3=3);");
        run_Frames(chain, c.frames);
        delete chain;
        chain = nullptr;
    }
}

// Each entry's image is fetched once at 16 x 8, and Plug must then hand back that same pointer for
// the chosen entry. streams counts from 0 where the scene counts from 1: P wraps from index 0 to
// 2, N wraps back to 0, N goes on to 1, and Space returns to 0. in.img staying null shows the fork
// never pulled its own in.
TEST_F(Switches, ForkAnswersWithTheChosenStream)
{
    compile("f:fork(num=3,type=0,inc='N',dec='P');");
    PlugIn* p;
    built(chain, "f", &p);
    Fork* f = (Fork*)p;
    Drawn in([](int, int) { return 99; });
    f->in = &in;   // never asked
    Gfx* images[3];
    for (int i = 0; i < 3; i++) images[i] = plg_Stream(f->streams[i], 16, 8);
    struct Step {
        std::vector<int> keys;
        int want;
    } steps[] = {{{}, 0}, {{'P'}, 2}, {{'N'}, 0}, {{'N'}, 1}, {{' '}, 0}};
    for (const Step& s : steps) {
        press(s.keys);
        EXPECT_EQ(f->Plug(16, 8), images[s.want]);
    }
    EXPECT_EQ(in.img, nullptr);
    press({});
}

// v2 is left out. Entry 1 answers normally, and the gap is only found when X moves the choice to
// entry 2, which ends the program with code 1.
TEST_F(Switches, AMissingSelectorEntryStopsOnlyWhenChosen)
{
    compile("s:selector(num=3,type=2,key='X',v1=1,v3=3);");
    PlugIn* sel;
    built(chain, "s", &sel);
    press({});
    EXPECT_EQ(sel->Plug(), 1);
    press({'X'});
    ExitCapture e = capture_Exit([&] { sel->Plug(); });
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.out, "\n\n-> Error: value request on stream plugin !\n");
    press({});
}
