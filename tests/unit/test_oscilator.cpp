// Oscilator: the five functions with their exact arithmetic, the show clock
// fallback, function numbers and the input cycles that must end cleanly.
#include <gtest/gtest.h>

#include "script_fixture.h"
#include "subprocess.h"

// The clock the tests set by hand, so the oscilator's show clock moves only between requests and
// by exactly the ticks a test chooses.
static clock_t fake_Ticks;
static clock_t fake_Clock()
{
    return fake_Ticks;
}

class OscilatorTest : public ScriptDir {
protected:
    void SetUp() override
    {
        ScriptDir::SetUp();
        // The fallback reads plg_Clock, and this points it at fake_Ticks. Start 0 and speed 1 make
        // the show time the raw tick count; the expectations below put a million ticks at one unit
        // of time.
        plg_Clock = fake_Clock;
        plg_Time = 0;
        plg_Freq = 1;
        fake_Ticks = 0;
    }
    void TearDown() override
    {
        // Restores the library clock and speed 0, so later tests in the same process never read
        // the fake clock.
        plg_Clock = clock;
        plg_Freq = 0;
        ScriptDir::TearDown();
    }
    // The value of one oscilator declared with `params`.
    float value(const std::string& params)
    {
        // Frees the script compiled by the call before, so each case starts from a fresh chain.
        delete chain;
        // In these scripts ":" and "=" declare differently: the error cases treat ":" labels as
        // fresh instances and "=" labels as shared ones. "o" is a fresh instance here.
        chain = compile("x.plg\no:oscilator(" + params + ");\n}\n", "x.plg");
        return plg_Value(chain->plg_Get("o"));
    }
};

// o1 to o16 and o, each shared and asking the one before as amp, add, phase
// and time: one value of o asks o1 4^16 times.
static std::string seventeen_Oscilators()
{
    std::string text = "x.plg\no1=oscilator();\n";
    for (int i = 2; i <= 17; i++) {
        std::string m = "o" + std::to_string(i - 1);
        // The seventeenth is named "o" so the runner can ask for it by the name the error cases
        // use. Every parameter names the one before, so each level multiplies the requests by
        // four.
        text += (i < 17 ? "o" + std::to_string(i) : "o") + "=oscilator(amp=" + m + ",add=" + m + ",phase=" + m +
                ",time=" + m + ");\n";
    }
    return text + "}\n";
}

TEST_F(OscilatorTest, Functions)
{
    struct Case {
        const char* params;
        // Compared with EXPECT_FLOAT_EQ, which allows a few units in the last place.
        float want;
        const char* what;
    } cases[] = {
        {"time=0.25", 1.0f, "default: sine of amplitude 1 at frequency 1"},
        {"time=0.125,amp=2,add=3", 4.41421366f, "sine: amp x sin + add"},
        {"time=0.25,phase=1.5707963267948966", -4.3711388e-08f, "sine: the float phase is added in double"},
        {"fce=0,time=2.75,amp=2,add=5", 1.5f, "saw ignores add"},
        {"fce=0,time=2.75,amp=2,add=5,phase=5", 6.5f, "saw: phase lifts it"},
        {"fce=0,time=1.75,freq=2", 0.5f, "saw: fraction of t x freq over freq x amp"},
        {"fce=2,time=0.25,amp=2,add=1", 3.0f, "square high: add + amp"},
        {"fce=2,time=0.75,amp=2,add=1", -1.0f, "square low: add - amp"},
        {"fce=3,time=2,amp=2", 0.0f, "step at exactly amp: 0"},
        {"fce=3,time=2.5,amp=2", 1.0f, "step past amp: 1"},
        {"fce=4,time=2,freq=3,phase=1", 7.0f, "linear: t x freq + phase"},
        {"fce=2.9,time=0.75,amp=2,add=1", -1.0f, "function 2.9 is the square"},
        {"fce=-0.5,time=2.75,amp=2", 1.5f, "function -0.5 is the saw"},
    };
    // Worked example for the sine case: sin(2π × 0.125) is about 0.70711, times amp 2 plus add 3
    // gives 4.41421. The saw at time 2.75 keeps the fraction 0.75; times amp 2 gives 1.5, and
    // phase 5 lifts it to 6.5.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(value(c.params), c.want) << c.what;
}

TEST_F(OscilatorTest, TimeAtOrBelowZeroFallsBackToTheShowClock)
{
    // 2500000 − 500000 leaves 2000000 ticks, read as time 2, so the linear function gives 2. An
    // explicit positive time such as 0.5 is used as given. The step at exactly amp 2 gives 0.
    fake_Ticks = 2500000;
    plg_Time = 500000;
    struct Case {
        const char* params;
        float want;
    } cases[] = {
        {"fce=4", 2.0f},          {"fce=4,time=0", 2.0f}, {"fce=4,time=-1", 2.0f},
        {"fce=4,time=0.5", 0.5f}, {"fce=3,amp=2", 0.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(value(c.params), c.want) << c.params;
    // One tick more puts the time just past 2, so the step turns to 1.
    fake_Ticks = 2500001;
    EXPECT_EQ(value("fce=3,amp=2"), 1.0f) << "one tick past amp";
    // 2000000 × 1.5 in float arithmetic lands on 3.0000014, not 3. EXPECT_EQ pins that rounding
    // exactly.
    plg_Freq = 1.5f;
    EXPECT_EQ(value("fce=4"), 3.0000014f) << "speed: (ticks - start) x freq in float";
}

TEST_F(OscilatorTest, ShowClockIsReadAsAFloat)
{
    // Past 2^24 ticks one tick is lost in the float subtraction.
    plg_Time = 16777216.0f;
    // 16777217 does not fit a float and rounds to 16777216, the start, so the difference is 0.
    // 16777218 fits, so two ticks remain, giving 2e-6.
    fake_Ticks = 16777217;
    EXPECT_EQ(value("fce=4"), 0.0f);
    fake_Ticks = 16777218;
    EXPECT_EQ(value("fce=4"), 2e-6f);
}

TEST_F(OscilatorTest, AnswersAnewOnEveryRequest)
{
    // One shared instance, asked twice with the clock moved between: the second answer must follow
    // the clock, not repeat the first.
    chain = compile("x.plg\no=oscilator(fce=4);\n}\n", "x.plg");
    PlugIn* o = chain->plg_Get("o");
    fake_Ticks = 1000000;
    EXPECT_EQ(plg_Value(o), 1.0f);
    fake_Ticks = 3000000;
    EXPECT_EQ(plg_Value(o), 3.0f);
}

TEST(OscilatorErrors, MessagesAndExitCodes)
{
    struct Case {
        const char* what;
        std::string script;
        std::string line;
    } cases[] = {
        {"function -1", "x.plg\no:oscilator(fce=-1);\n}\n", "-> Error: unsupported function !\n"},
        {"function 5", "x.plg\no:oscilator(fce=5);\n}\n", "-> Error: unsupported function !\n"},
        {"function beyond int", "x.plg\no:oscilator(fce=1e20);\n}\n", "-> Error: unsupported function !\n"},
        {"stream request", "x.plg\no:oscilator;\n}\n", "-> Error: stream request on value plugin !\n"},
        {"a cycle of fresh instances", "x.plg\no:oscilator(amp=b);\nb:oscilator(amp=o);\n}\n",
         "-> Error: plg_Get(): declarations nest without end at '"},
        {"a shared instance asking itself", "x.plg\no=oscilator(amp=o);\n}\n",
         "-> Error: requests nest without end: a cycle needs a loop or window !\n"},
        {"a shared cycle of two", "x.plg\no=oscilator(fce=b);\nb=oscilator(time=o);\n}\n",
         "-> Error: requests nest without end: a cycle needs a loop or window !\n"},
        {"seventeen shared oscilators, each asking the one before four times: 4^16 requests", seventeen_Oscilators(),
         "-> Error: one frame makes more than 1048576 requests: declarations ask each other too often !\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the stream request case passes a width and height, so the runner asks "o" for a 4 ×
        // 4 image. The other cases ask for its value.
        RunResult r = run_Plg(c.script, c.what == std::string("stream request") ? std::vector<std::string>{"x.plg", "o", "4", "4"}
                                                                                 : std::vector<std::string>{"x.plg", "o"});
        // Each case must end with exit code 1 before the run prints "done", not hang or overflow
        // the stack.
        EXPECT_EQ(r.code, 1) << r.out << r.err;
        EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("done"), std::string::npos);
    }
}
