// Path: the spline through its list at its time, scaled and moved, its
// construction errors in their order, and requests that reach it half built.
#include <gtest/gtest.h>

#include "script_fixture.h"
#include "subprocess.h"

using PathTest = ScriptDir;

TEST_F(PathTest, Values)
{
    // Worked example for org and scale: 1 + 6.875 × 2 = 14.75. With num=3.9 the count truncates to
    // 3, so 8 is never read, and time 9, past the last point, gives that point's 7.
    struct Case {
        const char* decls;
        float want;
        const char* what;
    } cases[] = {
        {"p:path(num=3,y=0,10,0,time=0.5);", 6.875f, "open curve inside segment 0"},
        {"p:path(num=3,y=0,10,0,time=0.5,scale=2,org=1);", 14.75f, "org + value x scale"},
        {"p:path(num=3,y=0,10,0);", 0.0f, "time defaults to 0"},
        {"p:path(num=3,type=1,y=1,2,3,time=t);\nt:constant(k=2);", 2.0f, "closed, list followed by a pair"},
        {"p:path(num=3,type=1.5,y=1,2,3,time=4,org=-1);", 0.0f, "type 1.5 is closed"},
        {"p:path(num=3,type=-0.5,y=0,10,0,time=-3);", 0.0f, "type -0.5 is open, clamped before 0"},
        {"p:path(num=3.9,y=5,6,7,8,time=9);", 7.0f, "num 3.9 reads three values"},
    };
    for (const Case& c : cases) {
        // Frees the chain of the case before, so each case compiles alone.
        delete chain;
        chain = compile(std::string("x.plg\n") + c.decls + "\n}\n", "x.plg");
        // Compared exactly, so the spline arithmetic must match to the last bit.
        EXPECT_EQ(plg_Value(chain->plg_Get("p")), c.want) << c.what;
    }
}

TEST_F(PathTest, TimeIsAskedOnEveryRequest)
{
    // k is shared, so the constant changed through the pointer below is the one the path asks for
    // its time.
    chain = compile("x.plg\nk=constant(k=0);\np=path(num=3,y=0,10,0,time=k);\n}\n", "x.plg");
    PlugIn* p = chain->plg_Get("p");
    Constant* k = (Constant*)chain->plg_Get("k");
    // Times 0, 0.5 and 1 give the first point, the value inside the first segment, and the middle
    // point.
    float want[] = {0, 6.875f, 10};
    for (int i = 0; i < 3; i++) {
        k->k = i * 0.5f;
        EXPECT_EQ(plg_Value(p), want[i]) << k->k;
    }
}

TEST(PathErrors, CheckedInOrder)
{
    // The table runs in the order the checks happen: a bad type is reported before a too small
    // count, and the count before a missing list. A count beyond int reads as below the minimum.
    struct Case {
        const char* what;
        std::string decl;
        std::string line;
    } cases[] = {
        {"type 2 before the count", "p:path(num=2,type=2);", "-> Error: unknown spline type !\n"},
        {"type -1", "p:path(num=3,type=-1,y=1);", "-> Error: unknown spline type !\n"},
        {"two points", "p:path(num=2,y=1,2);", "-> Error: minimum for num= of control points is 3 !\n"},
        {"count missing", "p:path(y=1,2,3);", "-> Error: minimum for num= of control points is 3 !\n"},
        {"count beyond int", "p:path(num=1e12,y=1);", "-> Error: minimum for num= of control points is 3 !\n"},
        {"count too large", "p:path(num=16777218,y=1);", "-> Error: maximum for num= of control points is 16777216 !\n"},
        {"list missing", "p:path(num=3);", "-> Error: lst_Parse(): parameter y= is compulsory !\n"},
        {"its own type", "p=path(num=3,type=p,y=1,2,3);", "-> Error: path asked for a value while it is being built !\n"},
        {"a cycle through its time", "p=path(num=3,y=1,2,3,time=k);\nk:key(start=p);",
         "-> Error: path asked for a value while it is being built !\n"},
        {"a shared path timing itself", "p=path(num=3,y=1,2,3,time=p);",
         "-> Error: requests nest without end: a cycle needs a loop or window !\n"},
    };
    // A shared path that asks itself while it is still being built fails during construction. One
    // that names itself only as time fails later, as an endless nesting of requests.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = run_Plg("x.plg\n" + c.decl + "\n}\n", {"x.plg", "p"});
        EXPECT_EQ(r.code, 1) << r.out << r.err;
        EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
    }
}
