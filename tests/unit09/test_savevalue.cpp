// The save-value file: exact key matches, the first of two records, short
// records, long words, and ten zeros when the file or the record is missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "savevalue.h"
#include "scene_fixture.h"

using SaveValue = SceneDir;

static std::vector<float> load(const char* a, const char* b)
{
    float v[10];
    for (float& x : v) x = 99;   // every value must be written
    sav_Load(a, b, v);
    return std::vector<float>(v, v + 10);
}

static const std::vector<float> kZeros(10, 0.0f);

TEST_F(SaveValue, FindsTheRecordOfTheKey)
{
    write("morvek.sav",
          "a:bc 9 9 9 9 9 9 9 9 9 9\n"
          "a:b 1 2 3 4 5 6 7 8 9 10\n"
          "a:b 5 5 5 5 5 5 5 5 5 5\n"
          "x:y -1.5 2e2 0 0 0 0 0 0\n"   // two numbers short
          "  z:w\t0.25 1 1 1\n1 1 1 1 1 1\n"   // spread over two lines
          "s:t 1 2 bad 4\n");
    EXPECT_EQ(load("a", "b"), std::vector<float>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(load("a", "bc"), std::vector<float>(10, 9.0f));
    EXPECT_EQ(load("x", "y"), std::vector<float>({-1.5f, 200, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(load("z", "w"), std::vector<float>({0.25f, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    // "bad" ends the record and is read as the next record's word
    EXPECT_EQ(load("s", "t"), std::vector<float>({1, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(load("a", ""), kZeros);
    EXPECT_EQ(load("A", "b"), kZeros);
    EXPECT_EQ(load("a:b", ""), kZeros);
}

TEST_F(SaveValue, MissingOrEmptyFileGivesZeros)
{
    EXPECT_EQ(load("a", "b"), kZeros);
    write("morvek.sav", "");
    EXPECT_EQ(load("a", "b"), kZeros);
    write("morvek.sav", "a:b");
    EXPECT_EQ(load("a", "b"), kZeros);   // the word alone: a record with no numbers
}

TEST_F(SaveValue, LongWordsMatchOnlyWhole)
{
    std::string a(255, 'a'), b(255, 'b');
    std::string key = a + ":" + b;
    write("morvek.sav", key.substr(0, 255) + " 1 1 1 1 1 1 1 1 1 1\n" + key + "x 2 2 2 2 2 2 2 2 2 2\n" + key +
                            " 3 3 3 3 3 3 3 3 3 3\n");
    EXPECT_EQ(load(a.c_str(), b.c_str()), std::vector<float>(10, 3.0f));
    EXPECT_EQ(load(a.c_str(), ""), kZeros);
}
