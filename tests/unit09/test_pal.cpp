// Palette files: 768 bytes read entry by entry, bytes past them ignored,
// a short file's missing entries 0, and the missing file's exit, which
// shuts the music and display down first.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "morvek.h"
#include "pal.h"

static std::string write_Palette(const std::string& name, const std::string& bytes)
{
    std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

static std::string pattern(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; i++) s += char((i * 7 + 3) & 0xFF);   // every byte value, above 63 too
    return s;
}

TEST(Palette, ReadsEntriesInFileOrder)
{
    const struct {
        const char* what;
        size_t size;
    } cases[] = {
        {"a whole file", 768},
        {"a longer file: the rest is not read", 1000},
        {"a short file: the missing entries are 0", 500},
        {"an empty file: all 0", 0},
    };
    for (auto& c : cases) {
        std::string bytes = pattern(c.size);
        GfxPal* pal = pal_Load(write_Palette("pal.pal", bytes).c_str());
        ASSERT_NE(pal, nullptr) << c.what;
        for (int i = 0; i < 256; i++)
            for (int k = 0; k < 3; k++) {
                size_t at = (size_t)i * 3 + k;
                int want = at < bytes.size() ? (unsigned char)bytes[at] : 0;
                ASSERT_EQ(pal->rgb[i][k], want) << c.what << ", entry " << i << " component " << k;
            }
        free(pal);
    }
}

TEST(PaletteDeathTest, AMissingFileEndsTheProgramWithCode0)
{
    std::string path = testing::TempDir() + "absent.pal";
    unlink(path.c_str());
    EXPECT_EXIT(
        {
            dup2(2, 1);   // the message goes to standard output; see it here
            pal_Load(path.c_str());
        },
        testing::ExitedWithCode(0), " Error: file '" + path + "' not found !");
}

// The driver's shut-down stops the music; the test's says so on the output.
static void say_Shutdown()
{
    printf("shut down\n");
}

TEST(PaletteDeathTest, AMissingFileShutsDownBeforeItsMessage)
{
    std::string path = testing::TempDir() + "absent.pal";
    unlink(path.c_str());
    EXPECT_EXIT(
        {
            dup2(2, 1);
            plg_Shutdown = say_Shutdown;
            pal_Load(path.c_str());
        },
        testing::ExitedWithCode(0), "^shut down\n Error: file '" + path + "' not found !\n$");
}
