// Our "BASS.DLL", reached as the programs reach it (LoadLibraryA and
// GetProcAddress): a module plays with its order in the low and its row in
// the high 16 bits of the position, and each misuse gives its own error
// code. Also the runtime's clock: wall time, not processor time.
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include <cstdlib>

#include "bass.h"
#include "crtdll.h"
#include "win32.h"

class Bass : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        lib = LoadLibraryA(MORVEK_BASS_DLL);
        ASSERT_NE(lib, nullptr);
        Init = (BASS_InitFn)GetProcAddress(lib, "BASS_Init");
        Start = (BASS_StartFn)GetProcAddress(lib, "BASS_Start");
        Free = (BASS_FreeFn)GetProcAddress(lib, "BASS_Free");
        ErrorGetCode = (BASS_ErrorGetCodeFn)GetProcAddress(lib, "BASS_ErrorGetCode");
        MusicLoad = (BASS_MusicLoadFn)GetProcAddress(lib, "BASS_MusicLoad");
        MusicPlay = (BASS_MusicPlayFn)GetProcAddress(lib, "BASS_MusicPlay");
        ChannelGetPosition = (BASS_ChannelGetPositionFn)GetProcAddress(lib, "BASS_ChannelGetPosition");
        ASSERT_TRUE(Init && Start && Free && ErrorGetCode && MusicLoad && MusicPlay && ChannelGetPosition);
    }
    void TearDown() override
    {
        Free();
        FreeLibrary(lib);
    }

    HMODULE lib = nullptr;
    BASS_InitFn Init;
    BASS_StartFn Start;
    BASS_FreeFn Free;
    BASS_ErrorGetCodeFn ErrorGetCode;
    BASS_MusicLoadFn MusicLoad;
    BASS_MusicPlayFn MusicPlay;
    BASS_ChannelGetPositionFn ChannelGetPosition;
};

TEST_F(Bass, ModulePlaysWithOrderLowAndRowHigh)
{
    ASSERT_EQ(Init(-1, 44100, 0, nullptr), 1);
    Start();
    unsigned h = MusicLoad(0, MORVEK_FAST_XM, 0, 0, 5);
    ASSERT_NE(h, 0u) << ErrorGetCode();
    EXPECT_EQ(ChannelGetPosition(h), 0u);          // order 0, row 0 before it plays
    ASSERT_EQ(MusicPlay(h), 1);
    // The test module runs 32 orders in about 6 seconds: in 1.5 s it passes
    // several orders, each of whose rows stays inside its pattern.
    unsigned order = 0, seen_rows = 0;
    for (int i = 0; i < 150; i++) {
        _sleep(10);
        unsigned p = ChannelGetPosition(h);
        ASSERT_GE(p & 0xFFFF, order);
        ASSERT_LT(p >> 16, 64u);
        order = p & 0xFFFF;
        seen_rows |= p >> 16;
    }
    EXPECT_GE(order, 3u);
    EXPECT_LE(order, 31u);
    EXPECT_NE(seen_rows, 0u);
}

TEST_F(Bass, EachMisuseHasItsCode)
{
    EXPECT_EQ(Start(), 0);
    EXPECT_EQ(ErrorGetCode(), BASS_ERR_INIT);
    EXPECT_EQ(MusicLoad(0, MORVEK_FAST_XM, 0, 0, 5), 0u);
    EXPECT_EQ(ErrorGetCode(), BASS_ERR_INIT);
    EXPECT_EQ(Init(3, 44100, 0, nullptr), 0);
    EXPECT_EQ(ErrorGetCode(), BASS_ERR_DEVICE);
    ASSERT_EQ(Init(-1, 44100, 0, nullptr), 1);
    EXPECT_EQ(ErrorGetCode(), BASS_OK);
    EXPECT_EQ(Init(-1, 44100, 0, nullptr), 0);
    EXPECT_EQ(ErrorGetCode(), BASS_ERR_ALREADY);

    char garbage[] = "/tmp/morvek-bass-XXXXXX";
    int fd = mkstemp(garbage);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "not a module at all, just text", 30), 30);
    close(fd);
    struct Case {
        const char* name;
        int mem;
        const char* file;
        unsigned offset, length;
        int code;
    } cases[] = {
        {"missing file", 0, "/nonexistent/song.xm", 0, 0, BASS_ERR_FILEOPEN},
        {"a folder", 0, "/tmp", 0, 0, BASS_ERR_FILEOPEN},
        {"not a module", 0, garbage, 0, 0, BASS_ERR_FORMAT},
        {"from memory", 1, MORVEK_FAST_XM, 0, 0, BASS_ERR_PARAM},
        {"an offset", 0, MORVEK_FAST_XM, 4, 0, BASS_ERR_PARAM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MusicLoad(c.mem, c.file, c.offset, c.length, 5), 0u);
        EXPECT_EQ(ErrorGetCode(), c.code);
    }
    remove(garbage);

    EXPECT_EQ(ChannelGetPosition(9), 0xFFFFFFFFu);
    EXPECT_EQ(ErrorGetCode(), BASS_ERR_HANDLE);
    EXPECT_EQ(MusicPlay(0), 0);
    EXPECT_EQ(ErrorGetCode(), BASS_ERR_HANDLE);
    EXPECT_EQ(Free(), 1);
    EXPECT_EQ(Free(), 0);
    EXPECT_EQ(ErrorGetCode(), BASS_ERR_INIT);
}

TEST(Crtdll, ClockCountsWallMillisecondsNotProcessorTime)
{
    clock_t before = crtdll::clock();
    clock_t cpu_before = ::clock();
    _sleep(300);
    long waited = (long)(crtdll::clock() - before);
    EXPECT_GE(waited, 300);
    EXPECT_LT(waited, 1000);
    EXPECT_LT((long)(::clock() - cpu_before), 100000);   // the sleep used almost no processor time
}
