// morvek-w32's start-up order, with the display and music glue of the
// driver tests, which print each call into the program's own output: the
// music first (a missing library or module ends the program before the
// pack is read), then the pack, the eight sections compiled and warmed up,
// and only then the console, at 640 x 480.
#include <gtest/gtest.h>

#include <cstdio>

#include "driver.h"
#include "fake_glue.h"
#include "script_fixture.h"

static const char* const kSections[] = {"morvek.plg", "intro.plg", "komin3d.plg", "schody.plg",
                                        "valec3d.plg", "hodiny.plg", "zena.plg",  "end.plg"};

using W32StartUp = ScriptDir;

TEST_F(W32StartUp, MusicPackSectionsThenTheConsole)
{
    std::string script;
    for (const char* s : kSections) script += std::string(s) + "\noutput:screen(in=m);\nm:mixer(op=2);\n}\n";
    write("ralvento.plg", script);
    write("ralvento.dat", std::string(4, '\0'));
    fake_Reset();
    fake.on_call = [](const std::string& call) { printf("[%s]\n", call.c_str()); };
    fake.escape_at = 0;   // Escape before the title's first frame
    testing::internal::CaptureStdout();
    EXPECT_EQ(morvek_Main(), 0);
    std::string out = testing::internal::GetCapturedStdout();

    std::string want = "[MUSIC_init ralvento.xm]\n -> dat_InitFileSystem(name=ralvento.dat);\n";
    for (const char* s : kSections) want += std::string(" -> plg_Compile(") + s + ");\n";
    want += "[video_Init 640x480]\n";
    EXPECT_EQ(out.rfind("\n=== OOP-Morvek32b (Win32/v0.7, ", 0), 0u) << out;
    size_t start = out.find("\n\n", 1);
    ASSERT_NE(start, std::string::npos) << out;
    EXPECT_EQ(out.substr(start + 2, want.size()), want);
}
