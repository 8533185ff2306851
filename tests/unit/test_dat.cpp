// Data pack: lookup rules, damaged packs, and the pack writer's round trip.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dat.h"
#include "pack_fixture.h"

using Dat = PackDir;

// The whole member as read through dat_OpenFile, `n` bytes; "<null>" when absent.
static std::string read_Member(const char* name, size_t n)
{
    // Reads at most n bytes, so the caller decides how far to read. A null stream is reported as
    // the text "<null>".
    FILE* f = dat_OpenFile(name);
    if (!f) return "<null>";
    std::string s(n, '\0');
    // The string shrinks to the bytes actually read, so a stream that ends early gives a shorter
    // result.
    s.resize(fread(s.data(), 1, n, f));
    fclose(f);
    return s;
}

TEST_F(Dat, InitPrintsTraceAndLoadsDirectory)
{
    write("p.dat", make_Pack({{"one", "1"}, {"two", "22"}}));
    testing::internal::CaptureStdout();
    dat_Init("p.dat");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " -> dat_InitFileSystem(name=p.dat);\n");
    EXPECT_EQ(dat_Size, 2);
    EXPECT_STREQ(dat_FileName, "p.dat");
    // A 4-byte count and two 20-byte entries make 44 bytes, and "one" takes 1 byte, so "two"
    // starts at 45.
    EXPECT_EQ(dat_Files[1].offset, 4 + 40 + 1);
    EXPECT_STREQ(dat_Files[1].name, "two");
}

TEST_F(Dat, LookupRules)
{
    // Directory of 9 entries (184 bytes), data from 184 on.
    std::string data = "alphaDUP1DUP2gammaSIXTEEN";
    // Members lie at alpha 184, DUP1 189, DUP2 193, gamma 197 and SIXTEEN 202..208. The file ends
    // at 209, so "atend" is an empty member and 210 lies beyond the file.
    write("p.dat", raw_Pack(9,
                            {
                                {184, "alpha"},
                                {189, "dup"},
                                {193, "dup"},
                                {197, "Gamma"},
                                {202, "abcdefghijklmnop"},   // fills all 16 bytes, no NUL
                                {100, "intodir"},            // points into the directory
                                {210, "pastend"},            // beyond the end of the file
                                {209, "atend"},              // empty member at the very end
                                {-5, "negative"},
                            },
                            data));
    dat_Init("p.dat");
    struct Case {
        const char* behaviour;
        const char* request;
        int offset;
        const char* bytes;
    } cases[] = {
        {"plain lower-case name", "alpha", 184, "alpha"},
        {"upper-case request finds lower-case entry", "ALPHA", 184, "alpha"},
        {"mixed-case request folds too", "AlPhA", 184, "alpha"},
        {"first of two equal entries wins", "dup", 189, "DUP1"},
        {"entry stored with a capital is never found", "Gamma", 0, "<null>"},
        {"... nor by its lower-case spelling", "gamma", 0, "<null>"},
        {"16-byte name without NUL matches all 16", "abcdefghijklmnop", 202, "SIXTEEN"},
        {"16-byte name is no prefix of a longer request", "abcdefghijklmnopq", 0, "<null>"},
        {"16-byte name is not matched by its prefix", "abcdefghijklmno", 0, "<null>"},
        {"offset into the directory is not found", "intodir", 0, "<null>"},
        {"offset past the end is not found", "pastend", 0, "<null>"},
        {"negative offset is not found", "negative", 0, "<null>"},
        {"empty member at the end is found", "atend", 209, ""},
        {"unknown name", "beta", 0, "<null>"},
        {"empty request", "", 0, "<null>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        EXPECT_EQ(dat_GetOffset(c.request), c.offset);
        // strlen of the expected bytes sets how much is read. For an absent member that is the 6
        // characters of "<null>", which read_Member returns itself.
        EXPECT_EQ(read_Member(c.request, strlen(c.bytes)), c.bytes);
    }
    std::string huge(300, 'a');
    // A 300-character request exceeds the 255-character limit and is not found.
    EXPECT_EQ(dat_GetOffset(huge.c_str()), 0) << "a request longer than 255 characters";
}

// Only A..Z fold: Z is the last letter folded, and the bytes just outside
// the range ('@' before A, '[' after Z) stay as they are, so they never meet
// the stored '`' and '{' that folding them would give.
TEST_F(Dat, FoldingCoversExactlyAToZ)
{
    // Directory of 3 entries (64 bytes), data from 64 on.
    write("p.dat", raw_Pack(3, {{64, "zed"}, {65, "`x"}, {66, "{y"}}, "ZAB"));
    dat_Init("p.dat");
    struct Case {
        const char* request;
        int offset;
    } cases[] = {{"ZED", 64}, {"zEd", 64}, {"@X", 0}, {"`X", 65}, {"[Y", 0}, {"{Y", 66}};
    // "@X" folds only its X and becomes "@x", which matches nothing. "`X" becomes "`x", the entry
    // at 65.
    for (const Case& c : cases) EXPECT_EQ(dat_GetOffset(c.request), c.offset) << c.request;
}

TEST_F(Dat, EmptyPackFindsNothing)
{
    // With a count of zero, the bytes after the 4-byte count are never used as a directory.
    write("p.dat", raw_Pack(0, {}, "leftover bytes"));
    dat_Init("p.dat");
    EXPECT_EQ(dat_Size, 0);
    EXPECT_EQ(dat_GetOffset("leftover"), 0);
    EXPECT_EQ(dat_OpenFile("leftover"), nullptr);
}

TEST_F(Dat, TwoStreamsReadIndependently)
{
    write("p.dat", make_Pack({{"a", "aaaaaaaa"}, {"b", "bbbbbbbb"}}));
    dat_Init("p.dat");
    FILE* a = dat_OpenFile("a");
    // The request "B" is folded to find "b". Each open gives its own stream, so closing a leaves
    // b's read position intact.
    FILE* b = dat_OpenFile("B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(fgetc(a), 'a');
    EXPECT_EQ(fgetc(b), 'b');
    fclose(a);
    EXPECT_EQ(fgetc(b), 'b');
    fclose(b);
}

TEST_F(Dat, PackGoneAfterInitGivesNull)
{
    write("p.dat", make_Pack({{"a", "aaaa"}}));
    dat_Init("p.dat");
    std::filesystem::remove("p.dat");
    EXPECT_EQ(dat_OpenFile("a"), nullptr);
    // One entry makes a 24-byte directory, and the member's offset is still served from memory
    // after the file is gone.
    EXPECT_EQ(dat_GetOffset("a"), 4 + 20) << "the directory stays loaded";
}

TEST_F(Dat, NextOffsetBoundsMembers)
{
    // The entries are stored out of order. dat_NextOffset returns the smallest member offset above
    // the one given, 0 when there is none, and 64 for the argument 0.
    write("p.dat", raw_Pack(3, {{80, "c"}, {64, "a"}, {70, "b"}}, std::string(30, 'x')));
    dat_Init("p.dat");
    EXPECT_EQ(dat_NextOffset(64), 70);
    EXPECT_EQ(dat_NextOffset(70), 80);
    EXPECT_EQ(dat_NextOffset(80), 0);
    EXPECT_EQ(dat_NextOffset(0), 64);
}

TEST_F(Dat, DamagedPacksEndTheProgram)
{
    struct Case {
        const char* behaviour;
        std::string bytes;   // "<none>": no file at all
        const char* message;
    } cases[] = {
        {"missing pack", "<none>", "cannot open data pack 'p.dat'"},
        {"shorter than the count", "\x01\x00", "'p.dat' is damaged: no directory count"},
        {"negative count", raw_Pack(-1, {}, std::string(40, 'x')), "'p.dat' is damaged: negative directory count"},
        {"huge count", raw_Pack(0x7FFFFFFF, {}, std::string(40, 'x')), "'p.dat' is damaged: directory longer"},
        {"truncated directory", raw_Pack(3, {{64, "a"}, {64, "b"}}, "xyz"), "'p.dat' is damaged: directory longer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // The old pack is removed first, so the missing-pack case really has no file.
        std::filesystem::remove("p.dat");
        if (c.bytes != "<none>") write("p.dat", c.bytes);
        // The child process sends standard output to standard error, because the death-test regex
        // is matched against standard error and the message is printed to standard output.
        EXPECT_EXIT(
            {
                dup2(2, 1);
                dat_Init("p.dat");
            },
            testing::ExitedWithCode(1), std::string("-> Error: .*") + c.message);
    }
}

TEST_F(Dat, OverlongPackNameIsRefused)
{
    // The name is 20 characters long.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            dat_Init("twenty-characters.da");
        },
        testing::ExitedWithCode(1), "-> Error: data pack name 'twenty-characters.da' is too long");
}

// The pack writer run in the test directory; its exit code.
static int run_Datpack(const std::string& args)
{
    return std::system((std::string(MORVEK_DATPACK) + " " + args + " 2>err.txt").c_str());
}

// 4 start bytes, 12 picture bytes and 4 end bytes make 20. The substr(0, 16) used below removes
// exactly the four end bytes the writer looks for.
static const std::string kVideo = std::string("\0\0\1\xB3", 4) + "picture data" + std::string("\0\0\1\xB7", 4);

TEST_F(Dat, WriterRoundTrips)
{
    std::string binary;
    // 300 bytes cover every byte value, NUL included.
    for (int i = 0; i < 300; i++) binary += char(i * 7);
    const std::vector<PackMember> files = {
        {"Sky.PNG", binary}, {"clip.m1v", kVideo}, {"font.fnt", "font"}, {"empty", ""}, {"a.3d", "mesh"}};
    for (const PackMember& f : files) write("in/" + f.name, f.data);
    ASSERT_EQ(run_Datpack("p.dat in"), 0) << read_File("err.txt");
    ASSERT_EQ(run_Datpack("q.dat in/clip.m1v in/empty in/Sky.PNG in/font.fnt in/a.3d"), 0);
    EXPECT_EQ(read_File("p.dat"), read_File("q.dat")) << "folder or list, in any order: the same bytes";

    dat_Init("p.dat");
    EXPECT_EQ(dat_Size, 5);
    for (const PackMember& f : files) {
        SCOPED_TRACE(f.name);
        // One byte more than the member is requested and the result is cut to the member's length,
        // so the check passes whether the stream stops at the member's end or runs on.
        EXPECT_EQ(read_Member(f.name.c_str(), f.data.size() + 1).substr(0, f.data.size()), f.data);
        int at = dat_GetOffset(f.name.c_str());
        int next = dat_NextOffset(at);
        // The last member is bounded by the end of the file.
        int end = next ? next : (int)read_File("p.dat").size();
        // An empty member shares its offset with the member after it, so its next offset measures
        // that neighbour instead.
        if (!f.data.empty()) {
            EXPECT_EQ(end - at, (int)f.data.size()) << "a member ends where the next begins";
        }
    }
    EXPECT_EQ(dat_NextOffset(dat_GetOffset("clip.m1v")), 0) << "the video comes last";
    // The directory is sorted by lower-cased name, so "a.3d" comes first and "Sky.PNG" ends up
    // last as "sky.png".
    EXPECT_STREQ(dat_Files[0].name, "a.3d") << "directory in name order, lower case";
    EXPECT_STREQ(dat_Files[4].name, "sky.png");
}

TEST_F(Dat, WriterRefusesPacksTheEngineCannotRead)
{
    struct Case {
        const char* behaviour;
        std::vector<PackMember> files;
        const char* message;
    } cases[] = {
        {"name longer than 15 characters", {{"sixteen-chars.pn", "x"}}, "1 to 15 characters"},
        {"two files of one lower-case name", {{"a/Sky.png", "1"}, {"b/sky.png", "2"}}, "both be member 'sky.png'"},
        {"video without sequence end code", {{"v.m1v", kVideo.substr(0, 16)}}, "does not end with a sequence end code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        std::string args = "p.dat";
        for (const PackMember& f : c.files) {
            write(f.name, f.data);
            args += " " + f.name;
        }
        EXPECT_NE(run_Datpack(args), 0);
        EXPECT_NE(read_File("err.txt").find(c.message), std::string::npos) << read_File("err.txt");
        // A refused set leaves no output file behind.
        EXPECT_FALSE(std::filesystem::exists("p.dat")) << "no pack is written";
    }
}
