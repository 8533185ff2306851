// Parameter parsing: key lookup, numbers, words, lists and the default
// plug-ins that parsing makes.
#include <gtest/gtest.h>

#include "script_fixture.h"
#include "subprocess.h"

using ParamsTest = ScriptDir;

// Counts the plug-ins linked through next, starting at p. A null start gives 0.
static int chain_Length(PlugIn* p)
{
    int n = 0;
    for (; p; p = p->next) n++;
    return n;
}

TEST_F(ParamsTest, NumParse)
{
    // Keys are looked up with a leading space and a trailing "=". That is why " x=" misses inside
    // "xres=" and "dx=" and falls back to its default 0.
    Script* s = compile("x.plg\nd:constant(xres=320,yres=240,a=2.5e1,b=12px,c=-,d=+,e=.5,f=word,g=1e,XCAP=3,dx=9);\n}\n",
                        "x.plg");
    struct Case {
        const char* key;
        float def, want;
    } cases[] = {
        {" xres=", 1, 320}, {" x=", 0, 0},   {" yres=", 0, 240}, {" a=", 0, 25},  {" b=", 0, 12},
        {" c=", 7, 0},      {" d=", 7, 0},   {" e=", 0, 0.5},    {" f=", 7, 0},   {" g=", 0, 1},
        {" xcap=", 4, 4},   {" XRES=", 0, 320}, {" dx=", 0, 9}, {" missing=", -3, -3},
    };
    // Worked traces from the table. "-", "+" and "word" give 0, not the default 7. "1e" gives 1. "
    // XRES=" finds xres's 320, while " xcap=" misses XCAP=3 and returns its default 4.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_FLOAT_EQ(s->num_Parse(c.key, c.def), c.want);
    }
}

TEST_F(ParamsTest, ValueParametersMakeConstantsOrFindLabels)
{
    Script* s = compile("x.plg\nosc:constant(k=9);\nd:constant(amp=-2,ref=osc,blank=,pos=+3,dig=7.5);\n}\n", "x.plg");
    EXPECT_EQ(chain_Length(s->owned), 0);
    // A numeric value becomes a new constant that the script owns: the owned chain grows from 0 to
    // 1.
    PlugIn* p = s->plg_Parse(" amp=", 1);
    EXPECT_FLOAT_EQ(plg_Value(p), -2);
    EXPECT_EQ(chain_Length(s->owned), 1);
    // A word value is a label. It returns the plug-in of the declaration before, osc, and the
    // owned chain does not grow.
    PlugIn* q = s->plg_Parse(" ref=", 1);
    EXPECT_EQ(q, s->prev->plugin);
    EXPECT_FLOAT_EQ(plg_Value(q), 9);
    EXPECT_EQ(chain_Length(s->owned), 1);
    // A missing key yields an owned constant holding the default 1.
    PlugIn* r = s->plg_Parse(" none=", 1);
    EXPECT_FLOAT_EQ(plg_Value(r), 1);
    EXPECT_EQ(chain_Length(s->owned), 2);
    // Parse, unlike plg_Parse, makes nothing for a missing key and returns null.
    EXPECT_EQ(s->Parse(" none="), nullptr);
    // A value led by "+" or a digit is a number too, never a label.
    struct Case {
        const char* key;
        float want;
    } numbers[] = {{" pos=", 3}, {" dig=", 7.5f}};
    for (const Case& c : numbers) {
        SCOPED_TRACE(c.key);
        // Each numeric parse adds exactly one owned constant.
        int before = chain_Length(s->owned);
        PlugIn* n = s->plg_Parse(c.key, 1);
        EXPECT_FLOAT_EQ(plg_Value(n), c.want);
        EXPECT_EQ(chain_Length(s->owned), before + 1);
    }
}

TEST_F(ParamsTest, MissingStreamParameterIsABlackLayer)
{
    Script* s = compile("x.plg\nd:constant(k=1);\n}\n", "x.plg");
    // A missing stream key still yields a plug-in. Asked for 8 × 4, it returns 32 zero pixels.
    PlugIn* p = s->plg_Parse(" in=");
    Gfx* g = plg_Stream(p, 8, 4);
    ASSERT_EQ(g->width, 8);
    ASSERT_EQ(g->height, 4);
    for (int i = 0; i < 32; i++) EXPECT_EQ(g->pixels[i], 0);
}

TEST_F(ParamsTest, StrAndLstParse)
{
    // str_Parse returns the text up to the next comma, or an empty string when the key is missing.
    // lst_Parse joins the rest of the declaration with spaces, including the "time=t" that follows
    // the list.
    Script* s = compile("x.plg\nd:constant(in=pic.png,x=3,num=4,y=1,2,3,4,time=t);\n}\n", "x.plg");
    EXPECT_STREQ(s->str_Parse(" in="), "pic.png");
    EXPECT_STREQ(s->str_Parse(" x="), "3");
    EXPECT_STREQ(s->str_Parse(" none="), "");
    EXPECT_STREQ(s->lst_Parse(" y="), "1 2 3 4 time=t");
}

TEST(ParamsErrors, MessagesAndExitCodes)
{
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {"empty value looked up as a label", "x.plg\noutput:constant(k=1);\nv:mixer(in=);\n}\n", {"x.plg", "v"},
         "-> Error: plg_Get(): label '' doesn't exists !\n"},
        {"stream request on a number", "x.plg\noutput:constant(k=5);\n}\n", {"x.plg", "output", "4", "4"},
         "\n\n-> Error: stream request on value plugin !\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both runs must print their error line and exit with code 1. The first fails because an
        // empty value is looked up as the label ''.
        RunResult r = run_Plg(c.script, c.args);
        EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
        EXPECT_EQ(r.code, 1);
    }
}

TEST_F(ParamsTest, LongKeysAndValuesStayInTheirBuffers)
{
    // A 300-character key that does not occur returns its default 2. A 240-character value comes
    // back whole.
    std::string value(240, 'v');
    Script* s = compile("x.plg\nd:constant(w=" + value + ");\n}\n", "x.plg");
    std::string key = " " + std::string(300, 'K') + "=";
    EXPECT_FLOAT_EQ(s->num_Parse(key.c_str(), 2), 2);
    EXPECT_EQ(std::string(s->str_Parse(" w=")), value);
}
