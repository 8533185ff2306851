// Script language and declaration chain: sections, includes, sharing modes,
// label lookup and the error exits.
#include <gtest/gtest.h>

#include "script_fixture.h"
#include "small_stack.h"
#include "subprocess.h"

using ScriptTest = ScriptDir;

static int chain_Length(PlugIn* p)
{
    int n = 0;
    for (; p; p = p->next) n++;
    return n;
}

TEST_F(ScriptTest, DeclarationSplitsIntoLabelTypeAndParams)
{
    Script* s = compile("a.plg\nout : mixer ( in=fx,tex=b,op=3 ) ;\n}\n", "a.plg");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->label, "out");
    EXPECT_STREQ(s->type, "mixer");
    EXPECT_STREQ(s->params, " in=fx tex=b op=3");
    EXPECT_EQ(s->mode, 1);
}

TEST_F(ScriptTest, LineForms)
{
    struct Case {
        const char* line;
        const char* label;
        const char* type;
        const char* params;
        int mode;
    } cases[] = {
        {"x=constant(k=2);", "x", "constant", " k=2", 2},
        {"x:mixer(in=a, tex=b);", "x", "mixer", " in=a ", 1},           // a blank in the list loses the rest
        {"x constant(k=1);", "x", "constant", " k", 2},                  // the first sign sets the mode
        {"x constant;", "x", "constant", " ", 0},
        {"x:screen(in=a,xres=320);\r", "x", "screen", " in=a xres=320", 1},
        {"x:constant;", "x", "constant", " ", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        char line[256];
        strcpy(line, c.line);
        Script s(line, nullptr);
        EXPECT_STREQ(s.label, c.label);
        EXPECT_STREQ(s.type, c.type);
        EXPECT_STREQ(s.params, c.params);
        EXPECT_EQ(s.mode, c.mode);
    }
}

TEST_F(ScriptTest, CommentsBracesAndFreeTextMakeNoNode)
{
    Script* s = compile("x.plg\n{\n# a:constant(k=1);\nfree text\n\nb:constant(k=2);\n}\nc:constant(k=3);\n", "x.plg");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->label, "b");
    EXPECT_EQ(s->prev, nullptr);
}

TEST_F(ScriptTest, SectionStartsAtFirstLineBeginningWithItsName)
{
    Script* s = compile("intro.plg {\na:constant(k=1);\n}\nintro.plg\nb:constant(k=2);\n", "intro.plg");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->label, "a");
}

TEST_F(ScriptTest, CrLfAndLfReadAlikeWithIncludes)
{
    for (const char* eol : {"\n", "\r\n"}) {
        SCOPED_TRACE(eol[0] == '\r' ? "CR LF" : "LF");
        std::string e = eol;
        Script* s = compile("base.plg" + e + "a:constant(k=1);" + e + "}" + e + "main.plg" + e + "<base.plg>" + e +
                                "b:constant(k=2);" + e + "}" + e,
                            "main.plg");
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->label, "b");
        ASSERT_NE(s->prev, nullptr);
        EXPECT_STREQ(s->prev->label, "a");
        EXPECT_STREQ(s->prev->params, " k=1");
        delete chain;
        chain = nullptr;
    }
}

TEST_F(ScriptTest, IncludeWithoutClosingBracketTakesTheRestOfTheLine)
{
    for (const char* eol : {"\n", "\r\n"}) {
        SCOPED_TRACE(eol[0] == '\r' ? "CR LF" : "LF");
        std::string e = eol;
        // Only the include line ends in the given way: its line end is no
        // part of the name.
        Script* s = compile("base.plg\na:constant(k=1);\n}\nmain.plg\n<base.plg" + e + "}\n", "main.plg");
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->label, "a");
        delete chain;
        chain = nullptr;
    }
}

TEST_F(ScriptTest, SharedAndFreshInstances)
{
    Script* s = compile("x.plg\na:constant(k=2);\nb=constant(k=3);\n}\n", "x.plg");
    PlugIn* a1 = s->plg_Get("a");
    PlugIn* a2 = s->plg_Get("a");
    PlugIn* a3 = s->plg_Get("a");
    EXPECT_NE(a1, a2);
    EXPECT_NE(a2, a3);
    EXPECT_EQ(chain_Length(s->prev->plugin), 3);
    EXPECT_EQ(s->prev->plugin, a3);
    EXPECT_EQ(a3->next, a2);
    PlugIn* b1 = s->plg_Get("b");
    EXPECT_EQ(s->plg_Get("b"), b1);
    EXPECT_EQ(s->plg_Get("b"), b1);
    EXPECT_EQ(chain_Length(s->plugin), 1);
    EXPECT_FLOAT_EQ(plg_Value(a1), 2);
    EXPECT_FLOAT_EQ(plg_Value(b1), 3);
}

// A declaration with neither sign gets a new plug-in at every lookup, as a
// colon does.
TEST_F(ScriptTest, DeclarationWithoutASignIsFresh)
{
    Script* s = compile("x.plg\nc constant;\n}\n", "x.plg");
    ASSERT_EQ(s->mode, 0);
    PlugIn* c1 = s->plg_Get("c");
    PlugIn* c2 = s->plg_Get("c");
    EXPECT_NE(c1, c2);
    EXPECT_EQ(chain_Length(s->plugin), 2);
    EXPECT_FLOAT_EQ(plg_Value(c2), 0);
}

TEST_F(ScriptTest, NewestLabelWinsAndForwardReferencesWork)
{
    Script* s = compile(
        "base.plg\nk:constant(k=1);\n}\n"
        "x.plg\nout:constant(k=kk);\n<base.plg>\nk:constant(k=5);\n}\n",
        "x.plg");
    EXPECT_FLOAT_EQ(plg_Value(s->plg_Get("k")), 5);
    // A value parameter naming a label declared further down: the
    // oscillator's add, with no amplitude, is the value.
    write("ralvento.plg", "y.plg\nout=oscilator(fce=1,amp=0,add=later);\nlater:constant(k=7);\n}\n");
    Script* t = Load_Script("y.plg", nullptr);
    t->set_Master(t);
    EXPECT_FLOAT_EQ(plg_Value(t->plg_Get("out")), 7);
    delete t;
}

// A lookup walks from the node it is asked on to older ones: asked on an
// older node it finds the newest declaration of the label that is not
// newer than that node, and none declared after it.
TEST_F(ScriptTest, LookupFromAnOlderNodeSeesOnlyOlderDeclarations)
{
    Script* s = compile("x.plg\na:constant(k=1);\nb:constant(k=2);\na:constant(k=3);\nc:constant(k=4);\n}\n", "x.plg");
    Script* a3 = s->prev;
    Script* b = a3->prev;
    Script* a1 = b->prev;
    ASSERT_STREQ(a1->label, "a");
    struct Case {
        Script* from;
        const char* label;
        float value;
    } cases[] = {
        {s, "a", 3}, {s, "b", 2}, {s, "c", 4}, {a3, "a", 3}, {a3, "b", 2}, {b, "a", 1}, {b, "b", 2}, {a1, "a", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from->label) + " asked for " + c.label);
        EXPECT_FLOAT_EQ(plg_Value(c.from->plg_Get(c.label)), c.value);
    }
    EXPECT_EXIT(
        {
            dup2(2, 1);
            b->plg_Get("c");
        },
        ::testing::ExitedWithCode(1), "^-> Error: plg_Get\\(\\): label 'c' doesn't exists !\n$");
}

// Processor time of this thread, in milliseconds.
static long thread_Ms()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000;
}

// Labels are found at a cost that does not grow with the section: twice
// the declarations take about twice as long (walking the chain for each
// took four times as long).
TEST_F(ScriptTest, LookupsCostInProportionToTheSection)
{
    // Compiles a section of n shared constants and asks for each from the
    // newest node, the oldest first: the processor time it took.
    auto lookup_Ms = [this](int n) {
        std::string text = "x.plg\n";
        for (int i = 0; i < n; i++) text += "a" + std::to_string(i) + "=constant(k=" + std::to_string(i) + ");\n";
        long start = thread_Ms();
        Script* s = compile(text + "}\n", "x.plg");
        double sum = 0;
        for (int i = 0; i < n; i++) sum += plg_Value(s->plg_Get(("a" + std::to_string(i)).c_str()));
        long ms = thread_Ms() - start;
        EXPECT_EQ(sum, (double)n * (n - 1) / 2);
        delete chain;
        chain = nullptr;
        return ms;
    };
    long ms = lookup_Ms(20000);
    long twiceMs = lookup_Ms(40000);
    EXPECT_LT(twiceMs, 3 * ms + 30) << ms << " ms for 20000, " << twiceMs << " for 40000";
}

TEST_F(ScriptTest, IncludedSectionsMakeNodesOfTheirOwnEachTime)
{
    Script* s = compile("c.plg\nk:constant(k=4);\n}\nx.plg\n<c.plg>\n<c.plg>\n}\n", "x.plg");
    ASSERT_NE(s->prev, nullptr);
    EXPECT_NE(s, s->prev);
    EXPECT_STREQ(s->label, "k");
    EXPECT_STREQ(s->prev->label, "k");
    EXPECT_EQ(s->prev->prev, nullptr);
}

TEST(ScriptErrors, MessagesAndExitCodes)
{
    struct Case {
        const char* name;
        std::string script;   // empty: no script file at all
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {"unknown label", "x.plg\na:constant(k=1);\n}\n", {"x.plg"}, "-> Error: plg_Get(): label 'output' doesn't exists !\n"},
        {"keyword with a capital", "x.plg\noutput:Constant(k=1);\n}\n", {"x.plg"},
         "-> Error: plg_Get(): plugin 'Constant' doesn't exists !\n"},
        {"keyword of a class not in this program", "x.plg\noutput:nosuch(k=1);\n}\n", {"x.plg"},
         "-> Error: plg_Get(): plugin 'nosuch' doesn't exists !\n"},
        {"a word read as a number gives 0", "x.plg\noutput:constant(k=1);\nv:constant(k=q);\n}\n",
         {"x.plg", "v"}, "value 0\n"},
        {"missing section", "x.plg\n}\n", {"y.plg"}, "-> Error: Load_Script(): section 'y.plg' not found in 'ralvento.plg' !\n"},
        {"missing script file", "", {"x.plg"}, "-> Error: Load_Script(): can't open 'ralvento.plg' !\n"},
        {"section including itself", "a.plg\n<b.plg>\n}\nb.plg\n<a.plg>\n}\n", {"a.plg"},
         "-> Error: Load_Script(): section 'a.plg' includes itself !\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv = {MORVEK_PLGRUN};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::map<std::string, std::string> files;
        if (!c.script.empty()) files["ralvento.plg"] = c.script;
        RunResult r = run_In_Dir(argv, files);
        EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
        EXPECT_EQ(r.code, c.line.rfind("-> Error", 0) == 0 ? 1 : 0);
    }
}

// A plug-in that asks itself for its image, as a shared cycle without a
// feedback plug-in does.
class SelfRequest : public Stream {
public:
    SelfRequest() : Stream(nullptr) {}
    using Stream::Plug;
    Gfx* Plug(int w, int h) override { return plg_Stream(this, w, h); }
};

TEST(ScriptErrors, EndlessRequestNestingEndsWithAnError)
{
    EXPECT_EXIT(
        {
            SelfRequest s;
            plg_Stream(&s, 4, 4);
        },
        ::testing::ExitedWithCode(1), "");
}

TEST(ScriptErrors, LongErrorMessagesAreCut)
{
    std::string label(250, 'q');
    RunResult r = run_Plg("x.plg\na:constant(k=1);\n}\n", {"x.plg", label});
    EXPECT_EQ(r.code, 1);
    std::string line = r.out.substr(r.out.find("-> Error: "));
    EXPECT_EQ(line.size(), strlen("-> Error: ") + 255 + strlen(" !\n"));
}

TEST_F(ScriptTest, LongSectionsAreDeletedWithoutDeepRecursion)
{
    // Deleting a node deleted the older ones, one stack frame per node:
    // 300,000 overflowed a 1 MB stack.
    const int n = 300000;
    std::string text = "big.plg\n";
    for (int i = 0; i < n; i++) text += "a:constant(k=1);\n";
    Script* s = compile(text + "}\n", "big.plg");
    int nodes = 0;
    for (Script* d = s; d; d = d->prev) nodes++;
    EXPECT_EQ(nodes, n);
    EXPECT_FLOAT_EQ(plg_Value(s->plg_Get("a")), 1);
    run_On_Small_Stack([&] { delete chain; });
    chain = nullptr;
}

// A section that includes the next one twice, `depth` levels down, opens
// 2^depth sections.
static std::string doubling_Sections(int depth)
{
    std::string text;
    for (int i = 0; i < depth; i++)
        text += "s" + std::to_string(i) + ".plg\n<s" + std::to_string(i + 1) + ".plg>\n<s" + std::to_string(i + 1) +
                ".plg>\n}\n";
    return text + "s" + std::to_string(depth) + ".plg\noutput:constant(k=1);\n}\n";
}

TEST(ScriptErrors, IncludeTreesAreBounded)
{
    // Sections that include the next one twice compiled for 2 to the
    // depth: thirty levels would take days. A compile opens at most 4096
    // sections and reads at most 2^21 lines of the script file.
    std::string padding = "pad.plg\n";
    for (int i = 0; i < 3000; i++) padding += "#\n";
    std::string many_reads = padding + "}\ns0.plg\n";
    for (int i = 0; i < 700; i++) many_reads += "<pad.plg>\n";
    struct Case {
        const char* what;
        std::string script;
        std::string out;
        int code;
    } cases[] = {
        {"11 levels open 4095 sections", doubling_Sections(11), "value 1\ndone\n", 0},
        // the 4097th section opened is the second s1.plg
        {"12 levels open 8191", doubling_Sections(12),
         "-> Error: Load_Script(): includes open more than 4096 sections at 's1.plg' !\n", 1},
        {"700 reads of 3002 lines", many_reads + "}\n",
         "-> Error: Load_Script(): the section reads more than 2097152 lines at 'pad.plg' !\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = run_Plg(c.script, {"s0.plg"});
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.code, c.code);
    }
}

// Fresh declarations that each name the next one twice, `depth` levels
// below "output": 2^(depth + 1) - 1 plug-ins built. Each is time x freq +
// phase with the one below as time and phase, 1 at the bottom: "output"
// is 2^depth.
static std::string doubling_Declarations(int depth)
{
    std::string text = "x.plg\n";
    for (int i = 0; i < depth; i++) {
        std::string label = i ? "m" + std::to_string(i) : "output", next = "m" + std::to_string(i + 1);
        text += label + ":oscilator(fce=4,time=" + next + ",phase=" + next + ");\n";
    }
    return text + "m" + std::to_string(depth) + ":oscilator(fce=4,phase=1);\n}\n";
}

TEST(ScriptErrors, FreshDeclarationsThatDoubleAreBounded)
{
    // Sixteen levels built 131071 plug-ins, thirty would take days: a
    // section's lookups build at most 65536.
    RunResult r = run_Plg(doubling_Declarations(15), {"x.plg"});
    EXPECT_EQ(r.out, "value 32768\ndone\n");
    EXPECT_EQ(r.code, 0);
    // the 65537th plug-in built is the second m1
    r = run_Plg(doubling_Declarations(16), {"x.plg"});
    EXPECT_EQ(r.out, "-> Error: plg_Get(): the section builds more than 65536 plug-ins at 'm1' !\n");
    EXPECT_EQ(r.code, 1);
}
