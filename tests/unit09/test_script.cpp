// Version 0.9 scene files and declarations: statements over several lines,
// comment lines, includes, the parameter text, sharing modes, lookups, the
// parameter functions, the trace and the error exits.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "calculator.h"
#include "fork.h"
#include "small_stack.h"
#include "scene_fixture.h"

using ScriptTest = SceneDir;

static int chain_Length(PlugIn* p)
{
    int n = 0;
    for (; p; p = p->next) n++;
    return n;
}

TEST_F(ScriptTest, StatementsAndTheirParameterText)
{
    struct Case {
        const char* text;
        const char* label;
        int mode;
        const char* params;
    } cases[] = {
        {"a:constant(k=[sin(t*2)]);\n", "a", 1, " k=[sin(t*2)]"},
        {"a:constant(k=1);\n", "a", 1, " k=1"},
        {"a=constant(k=1);\n", "a", 2, " k=1"},
        {"a constant(x);\n", "a", 0, " x"},
        {"a constant(k=1);\n", "a", 2, " k"},   // with no sign before it, the first "=" is the sign
        {"a:constant(k=5, x=2);\n", "a", 1, " k=5 "},
        {"a:constant(x=1,y=2,3,z=[(1)*(2)]) tail;\n", "a", 1, " x=1 y=2 3 z=[(1)*(2)]"},
        // the lines of a statement joined, a comment line inside dropped
        {"a:constant(x=1,\n# a comment; with a semicolon\ny=2);\n", "a", 1, " x=1 y=2"},
        {"a:constant(x=1,\r\ny=2);\r\n", "a", 1, " x=1 y=2"},
        {"\n\na:constant(x=1,\n\ny=2);\n", "a", 1, " x=1 y=2"},
        // no newline after the last statement; a "#" inside a line is text
        {"a#b:constant(k=1);", "a#b", 1, " k=1"},
        {"a:constant;\n", "a", 1, " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Script* s = compile(c.text);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->prev, nullptr);
        EXPECT_STREQ(s->label, c.label);
        EXPECT_STREQ(s->type, "constant");
        EXPECT_EQ(s->mode, c.mode);
        EXPECT_STREQ(s->params, c.params);
        delete chain;
        chain = nullptr;
    }
}

TEST_F(ScriptTest, IncludesTakeTheirPlaceInTheChain)
{
    write("inc.plg", "b:constant(k=2);\n<deep.plg>\n");
    write("deep.plg", "c:constant(k=3);\n");
    testing::internal::CaptureStdout();
    Script* s = compile("a:constant(k=1);\n<inc.plg>\nd:constant(k=4);\n<inc.plg>\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " <scene.plg>\n <inc.plg>\n <deep.plg>\n <inc.plg>\n <deep.plg>\n");
    std::string order;
    for (Script* d = s; d; d = d->prev) order += d->label;
    EXPECT_EQ(order, "cbdcba");
    for (Script* d = s; d; d = d->prev) EXPECT_EQ(d->master, s);
}

TEST_F(ScriptTest, LookupsShareOrBuild)
{
    Script* s = compile("a:constant(k=2);\nb=constant(k=3);\nb:constant(k=7);\nc=constant(k=4);\n");
    PlugIn* a1 = s->plg_Get("a");
    PlugIn* a2 = s->plg_Get("a");
    EXPECT_NE(a1, a2);
    EXPECT_EQ(a2->next, a1);
    EXPECT_EQ(s->plg_Get("c"), s->plg_Get("c"));
    EXPECT_FLOAT_EQ(s->plg_Get("b")->Plug(), 7);   // the newer of two equal labels
}

// A lookup walks from the declaration it is asked on to older ones: asked
// on an older declaration it finds the newest of the label that is not
// newer than that one, and none declared after it.
TEST_F(ScriptTest, LookupFromAnOlderDeclarationSeesOnlyOlderOnes)
{
    Script* s = compile("a:constant(k=1);\nb:constant(k=2);\na:constant(k=3);\nc:constant(k=4);\n");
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
        EXPECT_FLOAT_EQ(c.from->plg_Get(c.label)->Plug(), c.value);
    }
    for (Script* from : {b, a1}) {
        ExitCapture e = capture_Exit([&] { from->plg_Get("c"); });
        EXPECT_EQ(e.code, 1);
        EXPECT_EQ(e.out, "-> Error: plg_Get(): label 'c' doesn't exists !\n");
    }
}

// Processor time of this thread, in milliseconds.
static long thread_Ms()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000;
}

// Labels are found at a cost that does not grow with the scene: twice the
// declarations take about twice as long (walking the chain for each took
// four times as long).
TEST_F(ScriptTest, LookupsCostInProportionToTheScene)
{
    // Compiles a scene of n shared constants and asks for each from the
    // newest declaration, the oldest first: the processor time it took.
    auto lookup_Ms = [this](int n) {
        std::string text;
        for (int i = 0; i < n; i++) text += "a" + std::to_string(i) + "=constant(k=" + std::to_string(i) + ");\n";
        testing::internal::CaptureStdout();
        long start = thread_Ms();
        Script* s = compile(text);
        double sum = 0;
        for (int i = 0; i < n; i++) sum += s->plg_Get(("a" + std::to_string(i)).c_str())->Plug();
        long ms = thread_Ms() - start;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(sum, (double)n * (n - 1) / 2);
        delete chain;
        chain = nullptr;
        return ms;
    };
    long ms = lookup_Ms(20000);
    long twiceMs = lookup_Ms(40000);
    EXPECT_LT(twiceMs, 3 * ms + 30) << ms << " ms for 20000, " << twiceMs << " for 40000";
}

TEST_F(ScriptTest, ParseMakesConstantsCalculatorsOrFindsLabels)
{
    Script* s = compile("x=constant(k=9);\nd:constant(n=-3,e=[1+2],l=x,m=later,p=+4);\nlater=constant(k=5);\n");
    Script* d = find("d");
    PlugIn* n = d->Parse(" n=");
    EXPECT_NE(dynamic_cast<Constant*>(n), nullptr);
    EXPECT_FLOAT_EQ(n->Plug(), -3);
    PlugIn* e = d->Parse(" E=");   // keys are matched in lower case
    EXPECT_NE(dynamic_cast<Calculator*>(e), nullptr);
    EXPECT_FLOAT_EQ(e->Plug(), 3);
    // A Calculator names itself in its declaration's plugin, as a plug-in
    // under construction does, until plg_Get stores the finished plug-in.
    EXPECT_EQ(d->plugin, e);
    d->plugin = nullptr;
    EXPECT_EQ(chain_Length(d->owned), 2);
    EXPECT_EQ(d->Parse(" l="), s->prev->prev->plugin);
    EXPECT_FLOAT_EQ(d->Parse(" m=")->Plug(), 5);   // a label declared further down
    EXPECT_EQ(d->Parse(" none="), nullptr);
    EXPECT_FLOAT_EQ(d->plg_Parse(" none=", 6)->Plug(), 6);
    EXPECT_EQ(chain_Length(d->owned), 3);
    PlugIn* p = d->Parse(" p=");   // a leading "+" makes a number too
    EXPECT_NE(dynamic_cast<Constant*>(p), nullptr);
    EXPECT_FLOAT_EQ(p->Plug(), 4);
}

TEST_F(ScriptTest, WordsAndLists)
{
    Script* s = compile("d:constant(in=pic.png,x=3,empty=,num=4,y=1,2,3,4,time=t);\n");
    EXPECT_STREQ(s->str_Parse(" in="), "pic.png");
    EXPECT_STREQ(s->str_Parse(" absent="), "pic.png");   // the previous call's word
    EXPECT_STREQ(s->str_Parse(" empty="), "pic.png");
    EXPECT_STREQ(s->str_Parse(" x="), "3");
    EXPECT_STREQ(s->lst_Parse(" y="), "1 2 3 4 time=t");
}

TEST_F(ScriptTest, ConstantAsksItsValueOnceAtConstruction)
{
    Script* s = compile("x=constant(k=4);\nc:constant(k=[x*2]);\nl:constant(k=x);\nn:constant(k=2.5e1);\nz:constant;\n");
    PlugIn* c = s->plg_Get("c");
    EXPECT_FLOAT_EQ(c->Plug(), 8);
    dynamic_cast<Constant*>(find("x")->plugin)->k = 100;
    EXPECT_FLOAT_EQ(c->Plug(), 8);
    EXPECT_FLOAT_EQ(s->plg_Get("l")->Plug(), 100);
    EXPECT_FLOAT_EQ(s->plg_Get("n")->Plug(), 25);
    EXPECT_FLOAT_EQ(s->plg_Get("z")->Plug(), 0);
}

TEST_F(ScriptTest, GlobalsStartEmpty)
{
    for (int i = 0; i < 256; i++) {
        EXPECT_EQ(plg_Scripts[i], nullptr);
        EXPECT_EQ(plg_Outputs[i], nullptr);
        EXPECT_EQ(plg_KeyMap[i], 0);
    }
    EXPECT_EQ(plg_Shade, 0);
}

TEST_F(ScriptTest, ShowTimeCountsMillisecondsTimesSpeed)
{
    static clock_t now;
    clock_t (*old_clock)() = plg_Clock;
    plg_Clock = [] { return now; };
    now = 5000;
    plg_Time = 5000;
    plg_Freq = 0.8;
    EXPECT_DOUBLE_EQ(plg_ShowTime(), 0);
    now = 7500;
    EXPECT_DOUBLE_EQ(plg_ShowTime(), 2.5 * 0.8);
    plg_Clock = old_clock;
    plg_Time = plg_Freq = 0;
}

// plgrun09 prints the compile trace, then the values.
TEST(Plgrun09, TraceAndValues)
{
    RunResult r = run09({{"scene.plg", "<inc.plg>\nosc:constant(k=[3+4]);\na:constant(k=[osc*2]);\n"},
                         {"inc.plg", "x=constant(k=1);\n"}},
                        "a", "2");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, " <scene.plg>\n <inc.plg>\n"
                     " \xFE a:constant [osc*2]\n"
                     " \xFE osc:constant [3+4]\n"
                     "14\n14\n");
}

// plgrun09 runs time at speed 1.0 on the driver's clock, as the driver does
// while it compiles: an oscilator without time= (fce=4: t) reads the wall
// seconds since the program started. The scene reaches it through a pipe a
// measured pause after it started, so the value lies between that pause and
// the whole run (a clock in the wrong unit misses by a factor of a thousand).
TEST(Plgrun09, TimeIsWallSecondsSinceTheStart)
{
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    char tmpl[] = "/tmp/morvek-test-XXXXXX";
    std::string dir = mkdtemp(tmpl), scene = dir + "/scene.plg";
    ASSERT_EQ(mkfifo(scene.c_str(), 0600), 0);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    Clock::time_point forked = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0 || dup2(out[1], 1) < 0) _exit(126);
        execl(MORVEK_PLGRUN09, MORVEK_PLGRUN09, "scene.plg", "t", (char*)nullptr);
        _exit(127);
    }
    close(out[1]);
    int fd, status = 0;   // the scene opens for writing once plgrun09 runs and opens it
    while ((fd = open(scene.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && waitpid(pid, &status, WNOHANG) == 0) usleep(1000);
    Clock::time_point opened = Clock::now();
    ASSERT_GE(fd, 0) << "plgrun09 ended before it read its scene";
    fcntl(fd, F_SETFL, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string text = "t:oscilator(fce=4);\n";
    EXPECT_EQ(write(fd, text.data(), text.size()), (ssize_t)text.size());
    Clock::time_point sent = Clock::now();
    close(fd);   // the scene ends here, and only then is the value read
    std::string printed;
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) printed.append(buf, (size_t)n);
    close(out[0]);
    waitpid(pid, &status, 0);
    Clock::time_point ended = Clock::now();
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << printed;
    double t = std::stod(printed.substr(printed.rfind('\n', printed.size() - 2) + 1));
    const double tick = 0.002;   // the clock counts whole milliseconds
    EXPECT_GE(t, seconds(sent - opened) - tick) << printed;
    EXPECT_LE(t, seconds(ended - forked) + tick) << printed;
}

// Errors: what the program prints and its exit code.
TEST(Plgrun09, Errors)
{
    std::string long_label(300, 'q');
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        std::string label;
        std::string out;
        int code;
    } cases[] = {
        {"missing file", {}, "a", " Error: file 'scene.plg' not found !\n", 0},
        {"missing include", {{"scene.plg", "<gone.plg>\n"}}, "a",
         " <scene.plg>\n Error: file 'gone.plg' not found !\n", 0},
        {"no such label", {{"scene.plg", "a:constant(k=1);\n"}}, "b",
         " <scene.plg>\n-> Error: plg_Get(): label 'b' doesn't exists !\n", 1},
        {"a value starting with a point is a label", {{"scene.plg", "a:constant(k=.5);\n"}}, "a",
         " <scene.plg>\n-> Error: plg_Get(): label '.5' doesn't exists !\n", 1},
        {"empty value", {{"scene.plg", "a:constant(k=,x=1);\n"}}, "a",
         " <scene.plg>\n-> Error: plg_Get(): label '' doesn't exists !\n", 1},
        {"version 0.7 keyword", {{"scene.plg", "a:mapper(k=1);\n"}}, "a",
         " <scene.plg>\n-> Error: plg_Get(): plugin 'mapper' doesn't exists !\n", 1},
        {"keyword with a capital", {{"scene.plg", "a:Constant(k=1);\n"}}, "a",
         " <scene.plg>\n-> Error: plg_Get(): plugin 'Constant' doesn't exists !\n", 1},
        {"self include", {{"scene.plg", "a:constant(k=1);\n<scene.plg>\n"}}, "a",
         " <scene.plg>\n-> Error: Load_Script(): file 'scene.plg' includes itself !\n", 1},
        {"include cycle", {{"scene.plg", "<b.plg>\n"}, {"b.plg", "<c.plg>\n"}, {"c.plg", "<b.plg>\n"}}, "a",
         " <scene.plg>\n <b.plg>\n <c.plg>\n-> Error: Load_Script(): file 'b.plg' includes itself !\n", 1},
        {"an expression leading back into its own declaration", {{"scene.plg", "a=constant(k=[b]);\nb=constant(k=[a]);\n"}},
         "a",
         " <scene.plg>\n \xFE a:constant [b]\n \xFE b:constant [a]\n\n\n"
         "-> Error: value request on an expression that is still being compiled !\n",
         1},
        {"a long label in an error is cut", {{"scene.plg", "a:constant(k=" + long_label + ");\n"}}, "a",
         " <scene.plg>\n-> Error: " + ("plg_Get(): label '" + std::string(300, 'q')).substr(0, 255) + " !\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = run09(c.files, c.label);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.code, c.code);
    }
}

TEST(Plgrun09, NestingWithoutEndStopsInOrder)
{
    RunResult r = run09({{"scene.plg", "a:constant(k=[a]);\n"}}, "a");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("-> Error: plg_Get(): declarations nest without end at 'a' !\n"), std::string::npos);
}

// Asks `child` for its value `times` times on every request; answers the sum.
struct Fan : Value {
    PlugIn* child;
    long times;
    Fan(PlugIn* child, long times) : Value((PlugIn*)nullptr), child(child), times(times) {}
    using Value::Plug;
    float Plug() override
    {
        float sum = 0;
        for (long i = 0; i < times; i++) sum += plg_Value(child);
        return sum;
    }
};

TEST(Requests, ARequestMakesAtMostTheBoundInAll)
{
    // 2^20 requests, the outermost counted; each outermost request counts anew.
    ASSERT_EQ(plg_MaxRequests, 1L << 20);
    Constant one(nullptr, 1.0f);
    Fan most(&one, (1L << 20) - 1);
    EXPECT_EQ(plg_Value(&most), 1048575.0f);
    EXPECT_EQ(plg_Value(&most), 1048575.0f);
    Fan inner(&one, (1L << 19) - 1), outer(&inner, 2);   // 1 + 2 x 2^19
    ExitCapture e = capture_Exit([&] { plg_Value(&outer); });
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.out, "-> Error: one frame makes more than 1048576 requests: declarations ask each other too often !\n");
    EXPECT_EQ(plg_Value(&most), 1048575.0f) << "the count starts anew after the error";
}

// a1 to a<depth>, shared oscilators each asking the one before eight times
// through its phase (t x 0 + phase): a value of a<depth> is 8^depth, and
// asking it makes 2^(3 depth + 1) - 1 requests: the oscilator, its five
// numbers, its expression and eight times what a value of the one before makes.
static std::string multiplying_Declarations(int depth)
{
    std::string text = "a0=constant(k=1);\n";
    for (int i = 1; i <= depth; i++) {
        std::string m = "a" + std::to_string(i - 1), sum = m;
        for (int j = 1; j < 8; j++) sum += "+" + m;
        text += "a" + std::to_string(i) + "=oscilator(fce=4,freq=0,time=1,phase=[" + sum + "]);\n";
    }
    return text;
}

static std::string last_Line(const std::string& out)
{
    return out.substr(out.rfind('\n', out.size() - 2) + 1);
}

TEST(Plgrun09, RequestsThatMultiplyAreBounded)
{
    const std::string stop =
        "-> Error: one frame makes more than 1048576 requests: declarations ask each other too often !\n";
    RunResult r = run09({{"scene.plg", multiplying_Declarations(6)}}, "a6");   // 2^19 - 1 requests
    EXPECT_EQ(last_Line(r.out), "262144\n");
    EXPECT_EQ(r.code, 0);
    r = run09({{"scene.plg", multiplying_Declarations(7)}}, "a7");   // 2^22 - 1
    EXPECT_EQ(last_Line(r.out), stop);
    EXPECT_EQ(r.code, 1);
    // Twelve levels took many minutes, twenty-four would never end: both
    // stop at the bound, within a second of processor time, the deeper no
    // dearer. A limit of five seconds stops a run that would not.
    long ms[2];
    for (int i = 0; i < 2; i++) {
        int depth = 12 << i;
        SCOPED_TRACE(depth);
        struct rusage before {}, after {};
        getrusage(RUSAGE_CHILDREN, &before);
        r = run_In_Dir({"/bin/sh", "-c", std::string("ulimit -t 5; exec ") + MORVEK_PLGRUN09 + " scene.plg a" +
                                             std::to_string(depth)},
                       {{"scene.plg", multiplying_Declarations(depth)}});
        getrusage(RUSAGE_CHILDREN, &after);
        ms[i] = (after.ru_utime.tv_sec - before.ru_utime.tv_sec) * 1000L +
                (after.ru_utime.tv_usec - before.ru_utime.tv_usec) / 1000;
        EXPECT_EQ(last_Line(r.out), stop);
        EXPECT_EQ(r.code, 1);
        EXPECT_LT(ms[i], 1000);
    }
    EXPECT_LT(ms[1], 2 * ms[0] + 100);
}

TEST(Plgrun09, AFailedNewEndsWithTheEngineError)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer's allocator reports a failed new itself and needs more address space";
#endif
    // Half a million declarations, each a node and three strings made with
    // new, need some 75 MB beside the program's 25; under a limit of 60 MB
    // one new fails.
    std::string text;
    for (int i = 0; i < 500000; i++) text += "a:constant(k=1);\n";
    std::string limited = std::string("ulimit -v 60000; exec ") + MORVEK_PLGRUN09 + " scene.plg a";
    RunResult r = run_In_Dir({"/bin/sh", "-c", limited}, {{"scene.plg", text}});
    EXPECT_EQ(r.out, " <scene.plg>\n-> Error: out of memory !\n");
    EXPECT_EQ(r.code, 1) << r.err;
}

TEST(Plgrun09, OverlongStatementsAndWordsAreCut)
{
    std::string word(300, 'w');
    RunResult r = run09({{"scene.plg", "#" + std::string(400, '#') + ";\n" +          // a long comment line, dropped whole
                                           word + ":constant(k=1,\nx=" + word + ");\n" +   // cut; its ";" still ends it
                                           "b:constant(k=3);\n"}},
                        "b");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, " <scene.plg>\n3\n");
}

TEST(Script, OverlongWordsAreCutTo255)
{
    // A file's statements hold at most 255 characters; a statement handed
    // over directly may be longer.
    std::string text = std::string(300, 'w') + ":constant(k=" + std::string(300, '7') + ");";
    Script s(text.data(), nullptr);
    EXPECT_EQ(std::string(s.label), std::string(255, 'w'));
    EXPECT_STREQ(s.type, "constant");
    EXPECT_EQ(std::string(s.params), " k=" + std::string(253, '7'));
}

TEST_F(ScriptTest, MissingListStopsWithContext)
{
    Script* s = compile("p:constant(num=4);\n");
    ExitCapture e = capture_Exit([&] { s->lst_Parse(" y="); });
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.out, " \xFE p:constant -> Error: lst_Parse(): parameter y= is compulsory !\n");
}

TEST_F(ScriptTest, PrintfCutsLongTexts)
{
    testing::internal::CaptureStdout();
    plg_Printf("%s|", std::string(400, 'x').c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(255, 'x'));
}

// A script error leaves the music and the display alone; a plug-in's error
// shuts them down first, and names no declaration.
TEST_F(ScriptTest, ErrorExits)
{
    static int shutdowns;
    shutdowns = 0;
    plg_Shutdown = [] { shutdowns++; };
    Script* s = compile("a:constant(k=1);\n");
    ExitCapture script_error = capture_Exit([] { Script::Error("%s %d", "text", 5); });
    EXPECT_EQ(script_error.code, 1);
    EXPECT_EQ(script_error.out, "-> Error: text 5 !\n");
    EXPECT_EQ(shutdowns, 0);
    PlugIn* a = s->plg_Get("a");
    ExitCapture plugin_error = capture_Exit([&] { a->Plug(64, 64); });
    EXPECT_EQ(plugin_error.code, 1);
    EXPECT_EQ(plugin_error.out, "\n\n-> Error: stream request on value plugin !\n");
    EXPECT_EQ(shutdowns, 1);
    plg_Shutdown = nullptr;
}

// Descriptors this process holds open.
static int open_Descriptors()
{
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) n += entry.exists() ? 1 : 0;
    return n;
}

// A file that is missing ends the program as every fatal exit does: the
// driver's shut-down (music and display) comes before the message. No exit
// of the loader leaves a file of the scene open, however deep the includes.
TEST_F(ScriptTest, LoaderExitsShutDownAndCloseTheirFiles)
{
    std::string many(1 << 21, '#');
    for (size_t i = 1; i < many.size(); i += 2) many[i] = '\n';
    write("many.plg", many);   // 2^20 lines: the second include passes the scene's 2^21
    write("twice.plg", "<many.plg>\n<many.plg>\n");
    write("gone.plg", "<b.plg>\n");
    write("self.plg", "<b2.plg>\n");
    write("b.plg", "<absent.plg>\n");
    write("b2.plg", "<b2.plg>\n");
    struct Case {
        const char* file;
        std::string out;
        int code;
    } cases[] = {
        {"absent.plg", "shut down\n Error: file 'absent.plg' not found !\n", 0},
        {"gone.plg", " <gone.plg>\n <b.plg>\nshut down\n Error: file 'absent.plg' not found !\n", 0},
        {"self.plg", " <self.plg>\n <b2.plg>\n-> Error: Load_Script(): file 'b2.plg' includes itself !\n", 1},
        {"twice.plg",
         " <twice.plg>\n <many.plg>\n <many.plg>\n"
         "-> Error: Load_Script(): the scene reads more than 2097152 lines at 'many.plg' !\n",
         1},
    };
    plg_Shutdown = [] { printf("shut down\n"); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        int before = open_Descriptors();
        ExitCapture e = capture_Exit([&] { Load_Script(c.file, nullptr); });
        EXPECT_EQ(e.out, c.out);
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(open_Descriptors(), before);
    }
    plg_Shutdown = nullptr;
}

TEST_F(ScriptTest, LongScenesAndForkEntriesAreDeletedWithoutDeepRecursion)
{
    // A scene of 300,000 declarations, and a fork of the most entries a
    // scene may build beside the fork itself, none of them given, each
    // becoming a Layer on its declaration's owned chain: deleting either
    // took a stack frame per link and overflowed a 1 MB stack.
    const int n = 300000, entries = plg_MaxBuilt - 1;
    std::string text = "f:fork(num=" + std::to_string(entries) + ",inc=65,dec=66);\n";
    for (int i = 0; i < n; i++) text += "a:constant(k=1);\n";
    testing::internal::CaptureStdout();
    Script* s = compile(text);
    Fork* f = dynamic_cast<Fork*>(s->plg_Get("f"));
    testing::internal::GetCapturedStdout();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->sw.num, entries);
    int nodes = 0;
    for (Script* d = s; d; d = d->prev) nodes++;
    EXPECT_EQ(nodes, n + 1);
    EXPECT_EQ(chain_Length(find("f")->owned), entries + 3);   // time= and type= Constants, the entries and in= Layers
    run_On_Small_Stack([&] { delete chain; });
    chain = nullptr;
}

// scene.plg includes f1.plg twice, which includes f2.plg twice, and so on:
// 2^(depth + 1) - 1 files opened; the last declares a.
static std::map<std::string, std::string> doubling_Files(int depth)
{
    std::map<std::string, std::string> files;
    for (int i = 0; i < depth; i++) {
        std::string next = "<f" + std::to_string(i + 1) + ".plg>\n";
        files[i ? "f" + std::to_string(i) + ".plg" : "scene.plg"] = next + next;
    }
    files["f" + std::to_string(depth) + ".plg"] = "a:constant(k=1);\n";
    return files;
}

TEST(Plgrun09, IncludeTreesAreBounded)
{
    // Files that include the next one twice compiled for 2 to the depth:
    // thirty levels would take days. A scene opens at most 4096 files and
    // reads at most 2^21 lines.
    std::map<std::string, std::string> many_reads = {{"big.plg", ""}, {"scene.plg", ""}};
    for (int i = 0; i < 3000; i++) many_reads["big.plg"] += "#\n";
    for (int i = 0; i < 700; i++) many_reads["scene.plg"] += "<big.plg>\n";
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        int opened;        // " <name>" lines of the trace
        std::string end;   // the last line
        int code;
    } cases[] = {
        {"11 levels open 4095 files", doubling_Files(11), 4095, "1\n", 0},
        // the 4097th file opened is the second f1.plg
        {"12 levels open 8191", doubling_Files(12), 4096,
         "-> Error: Load_Script(): includes open more than 4096 files at 'f1.plg' !\n", 1},
        // 3001 lines per include: the 699th passes the bound
        {"700 reads of 3000 lines", many_reads, 1 + 699,
         "-> Error: Load_Script(): the scene reads more than 2097152 lines at 'big.plg' !\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = run09(c.files, "a");
        int opened = 0;
        for (size_t at = r.out.find(" <"); at != std::string::npos; at = r.out.find(" <", at + 1)) opened++;
        EXPECT_EQ(opened, c.opened);
        size_t last = r.out.rfind('\n', r.out.size() - 2);
        EXPECT_EQ(r.out.substr(last + 1), c.end);
        EXPECT_EQ(r.code, c.code);
    }
}

// Fresh declarations that each name the next one twice, `depth` levels below
// "a": 2^(depth + 1) - 1 plug-ins built, "a" being 2^depth.
static std::string doubling_Declarations(int depth)
{
    std::string text;
    for (int i = 0; i < depth; i++) {
        std::string label = i ? "m" + std::to_string(i) : "a", next = "m" + std::to_string(i + 1);
        text += label + ":constant(k=[" + next + "+" + next + "]);\n";
    }
    return text + "m" + std::to_string(depth) + ":constant(k=1);\n";
}

TEST(Plgrun09, FreshDeclarationsThatDoubleAreBounded)
{
    // Sixteen levels built 131071 plug-ins, thirty would take days: the
    // lookups of a scene build at most 65536.
    RunResult r = run09({{"scene.plg", doubling_Declarations(15)}}, "a");
    EXPECT_EQ(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1), "32768\n");
    EXPECT_EQ(r.code, 0);
    // the 65537th plug-in built is the second m1
    r = run09({{"scene.plg", doubling_Declarations(16)}}, "a");
    EXPECT_EQ(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1),
              "-> Error: plg_Get(): the scene builds more than 65536 plug-ins at 'm1' !\n");
    EXPECT_EQ(r.code, 1);
}
