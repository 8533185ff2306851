// The expression compiler and the expression classes: values of "[" texts,
// precedence and grouping, the lexer's quirks, the order and number of value
// requests, short-circuits, NaN comparisons, Modulo, Power and Logarithm,
// "strange syntax", nested compiles and the Calculator trace.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "calculator.h"
#include "scene_fixture.h"

// A value plug-in that notes every request in a shared log.
class Counter : public Value {
public:
    char name;
    float value;
    std::string* log;
    Counter(char name, float value, std::string* log) : Value(nullptr), name(name), value(value), log(log) {}
    using Value::Plug;
    float Plug() override
    {
        *log += name;
        return value;
    }
};

class CalculatorTest : public SceneDir {
protected:
    std::string log;
    Script* v = nullptr;

    void SetUp() override
    {
        SceneDir::SetUp();
        compile("x=constant(k=0);\ny=constant(k=0);\nsinx=constant(k=0);\nSin=constant(k=0);\n"
                "a=constant(k=0);\nb=constant(k=0);\n_b=constant(k=0);\na_b=constant(k=0);\nv:constant(k=0);\n");
        bind('x', "x", 3);
        bind('y', "y", 2);
        bind('s', "sinx", 5);
        bind('S', "Sin", 7);
        bind('a', "a", 10);
        bind('b', "b", 4);
        bind('_', "_b", 12);
        bind('u', "a_b", 11);
        v = find("v");
    }
    void bind(char name, const char* label, float value)
    {
        find(label)->plugin = new Counter(name, value, &log);
    }
    // The value of `text` compiled for the declaration v, asked once.
    float eval(const char* text)
    {
        testing::internal::CaptureStdout();
        Calculator c(v, nullptr, text);
        testing::internal::GetCapturedStdout();
        v->plugin = nullptr;
        log.clear();
        return c.Plug();
    }
};

static bool same(float got, float want)
{
    return std::isnan(want) ? std::isnan(got) : got == want;
}

TEST_F(CalculatorTest, Values)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* text;
        float want;
    } cases[] = {
        // precedence and grouping: comparisons loosest, "^" ranks with "*", all to the left
        {"[1+2*3]", 7}, {"[(1+2)*3]", 9}, {"[2^3^2]", 64}, {"[2*3^2]", 36}, {"[10-4-3]", 3},
        {"[7%3]", 1}, {"[2<3]", 1}, {"[2<3=1]", 1}, {"[3>2>1]", 0}, {"[1<0|2]", 0}, {"[1|0<1]", 0},
        {"[8/2/2]", 2},
        // "|" and "&" rank alike and group to the left: (1|0)&0, (0&0)|1
        {"[1|0&0]", 0}, {"[0&0|1]", 1},
        // a comparison reads its right operand at the "|" level: 0<(0|1), 0=(1&0), 0<(0+1)
        {"[0<0|1]", 1}, {"[0=1&0]", 1}, {"[0<0+1]", 1},
        // a prefix operator binds to the primary after it
        {"[-2^2]", nan}, {"[2^-1]", 0.5f}, {"[- -3]", 3}, {"[cos(0)*2]", 2}, {"[!0*5]", 5},
        {"[-x*y]", -6}, {"[sin(pi)]", (float)std::sin((double)(float)M_PI)},
        // negation, not a subtraction from 0: the sign of zero turns too
        {"[1/-0]", -inf},
        // the lexer
        {"[.5]", 0.5f}, {"[1.5.5]", 2}, {"[e]", 2.7182817f}, {"[pi*2]", 3.1415927f * 2.0f}, {"[2pi]", 2},
        {"[2c]", 2}, {"[x)y]", 3}, {"[((x)]", 3}, {"[x+y", 5}, {"[ 1 +  2 ]", 3}, {"[1]+5", 1},
        {"[sinx]", 5}, {"[Sin]", 7}, {"[0.25e]", 0.25f}, {"[1<=1]", 1}, {"[2>=3]", 0},
        // a float after every step: 20000001 is a float tie that rounds to
        // 20000000, times 10 plus 2 gives 200000000 (read as a double, then
        // made a float, it would be 200000016); 0.12 is 0.1f + 0.02f, one
        // float step above the float nearest to 0.12
        {"[200000012]", 200000000}, {"[0.12]", 0.1f + 2 / 100.0f},
        // truncation for "!", "|" and "&"
        {"[0.5|0]", 0}, {"[1.5&2]", 1}, {"[!0.9]", 1}, {"[!-1]", 0}, {"[-0.7|0]", 0},
        {"[!(0/0)]", 0}, {"[(0/0)|0]", 1}, {"[(0/0)&(1/0)]", 1},
        // a negative whole part counts as true on either side
        {"[0|-1]", 1}, {"[0|-0.5]", 0}, {"[-1|0]", 1}, {"[-1&-2]", 1}, {"[1&-0.5]", 0},
        // Modulo: trunc(a) % trunc(b) with the sign of a; no fault where C would have one
        {"[5%3]", 2}, {"[-5%3]", -2}, {"[5%-3]", 2}, {"[-7%3]", -1}, {"[7.9%3.9]", 1},
        {"[5%0]", 0}, {"[5%0.5]", 0}, {"[(0-2147483648)%(0-1)]", 0}, {"[(0/0)%(0-1)]", 0},
        // Power is exp(log(a) * b); Logarithm in double precision
        {"[2^0.5]", 1.4142135f}, {"[0^2]", 0}, {"[0^-1]", inf}, {"[0^0]", nan}, {"[(-8)^(1/3)]", nan},
        {"[(-2)^2]", nan}, {"[10^3]", (float)std::exp(std::log(10.0) * 3)}, {"[log(0)]", -inf}, {"[log(-1)]", nan},
        // infinities and NaN in comparisons
        {"[1/0]", inf}, {"[(1/0)>1]", 1}, {"[log(-1)<1]", 1}, {"[log(-1)>1]", 1}, {"[log(-1)<=1]", 1},
        {"[log(-1)>=1]", 1}, {"[log(-1)=log(-1)]", 0}, {"[0/0=0/0]", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        float got = eval(c.text);
        EXPECT_TRUE(same(got, c.want)) << got << " want " << c.want;
    }
    EXPECT_FLOAT_EQ(eval("[log(e)]"), 1);
}

// "_" may begin a name but not go on one: a_b is the name a followed by the
// name _b, which is ignored. Compiled through the exit hook, so a lexer
// that refuses "_" reports its "strange syntax" here.
TEST_F(CalculatorTest, UnderscoreOnlyBeginsAName)
{
    struct Case {
        const char* text;
        float want;
    } cases[] = {{"[_b]", 12}, {"[a_b]", 10}, {"[_b*a_b]", 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        float got = 0;
        ExitCapture e = capture_Exit([&] {
            Calculator calc(v, nullptr, c.text);
            v->plugin = nullptr;
            got = calc.Plug();
        });
        EXPECT_EQ(e.code, -1) << e.out;
        EXPECT_EQ(got, c.want);
    }
}

TEST_F(CalculatorTest, OrderAndNumberOfRequests)
{
    struct Case {
        const char* text;
        const char* asked;
    } cases[] = {
        {"[x^y]", "yx"}, {"[x+y]", "xy"}, {"[x-y*a]", "xya"}, {"[x<y]", "xy"}, {"[x+x]", "xx"},
        {"[1|x]", ""}, {"[0&x]", ""}, {"[0|x]", "x"}, {"[1&x]", "x"}, {"[x|y]", "x"}, {"[(x-3)|y]", "xy"},
        {"[(x^y)^a]", "ayx"}, {"[x%y]", "xy"}, {"[-x]", "x"}, {"[2c]", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        testing::internal::CaptureStdout();
        Calculator calc(v, nullptr, c.text);
        testing::internal::GetCapturedStdout();
        v->plugin = nullptr;
        log.clear();
        calc.Plug();
        EXPECT_EQ(log, c.asked);
        log.clear();
        calc.Plug();
        EXPECT_EQ(log, c.asked);   // asked anew at every request
    }
}

TEST_F(CalculatorTest, DeletingTheTreeLeavesIdentifiedPlugInsAlone)
{
    PlugIn* x = find("x")->plugin;
    {
        testing::internal::CaptureStdout();
        Calculator c(v, nullptr, "[x*2+x]");
        testing::internal::GetCapturedStdout();
        v->plugin = nullptr;
    }
    EXPECT_EQ(find("x")->plugin, x);
    EXPECT_FLOAT_EQ(x->Plug(), 3);
}

TEST_F(CalculatorTest, TraceNamesTheDeclarationAndTheWholeValue)
{
    testing::internal::CaptureStdout();
    Calculator c(v, nullptr, "[x*2]");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " \xFE v:constant [x*2]\n");
    v->plugin = nullptr;
}

TEST(Expression, StrangeSyntax)
{
    for (const char* text : {"[1+]", "[(1]", "[2*]", "[1<]", "[-]", "[!]", "[(]", "[sin]", "[]", "[+1]", "[@]",
                             "[1<-]"}) {
        SCOPED_TRACE(text);
        RunResult r = run09({{"scene.plg", std::string("a:constant(k=") + text + ");\n"}}, "a");
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, std::string(" <scene.plg>\n \xFE a:constant ") + text + "\n-> Error: strange syntax !\n");
    }
}

TEST(Expression, IdentifierErrors)
{
    RunResult r = run09({{"scene.plg", "a:constant(k=[1+nope]);\n"}}, "a");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, " <scene.plg>\n \xFE a:constant [1+nope]\n-> Error: plg_Get(): label 'nope' doesn't exists !\n");
}

// A nested compile leaves the outer one where it was: osc's own value is
// compiled completely, then the outer "*2", "+" and the second osc.
TEST(Expression, NestedCompiles)
{
    RunResult r = run09({{"scene.plg", "osc:constant(k=[(3+4)*sq]);\nsq=constant(k=[2^(0.5+0.5)]);\n"
                                       "a:constant(k=[osc*2+osc-1]);\n"}},
                        "a");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, " <scene.plg>\n"
                     " \xFE a:constant [osc*2+osc-1]\n"
                     " \xFE osc:constant [(3+4)*sq]\n"
                     " \xFE sq:constant [2^(0.5+0.5)]\n"
                     " \xFE osc:constant [(3+4)*sq]\n"
                     "41\n");
}
