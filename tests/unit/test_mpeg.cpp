// MPEG frame source: which frame each call delivers after a first and a
// later opening, for I-only, I P P and B-picture streams; one-picture
// streams, closing at once, streams without end code, members bounded by
// the next one, buffers smaller than the stream, damaged input; and the
// picture step's field pairs. The decoder's frame counter lives for the
// whole program, so every scenario runs in a child process of its own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dat.h"
#include "getpict.h"
#include "mpeg.h"
#include "pack_fixture.h"

static const std::string kFixtures = MORVEK_SOURCE_DIR "/tests/fixtures/mpeg/";
static const std::string kClip = MORVEK_SOURCE_DIR "/shows/ralvento/data/clip.m1v";

// Runs `scenario` in a fresh child process; returns everything it printed.
static std::string in_Child(const std::function<void()>& scenario)
{
    int fds[2];
    if (pipe(fds) != 0) return "<no pipe>";
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 1);
        scenario();
        fflush(stdout);
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += "<child died>";
    return out;
}

// The 40 x 24 test frames (coded 48 wide, so every row checks the pitch):
// frame k has columns 0..15 at 24 + 32 k and
// columns 16..39 at 255 minus that.
static const int W = 40, H = 24, kGuard = 64;
static unsigned char frame[W * H + kGuard];

static bool near(int v, int want)
{
    return v >= want - 8 && v <= want + 8;
}

// "F<k>" when every row shows test frame k, "-" when nothing was stored.
static std::string classify(const unsigned char* buf, int w, int h)
{
    for (int i = w * h; i < w * h + kGuard; i++)
        if (buf[i] != 0xEE) return "OVERFLOW";
    bool untouched = true;
    for (int i = 0; i < w * h; i++) untouched = untouched && buf[i] == 0xEE;
    if (untouched) return "-";
    int k = (buf[4] - 24 + 16) / 32;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int want = x < 16 ? 24 + 32 * k : 231 - 32 * k;
            if (!near(buf[y * w + x], want)) return "?";
        }
    return "F" + std::to_string(k);
}

static void open_Video(const std::string& file, int offset = 0)
{
    int w = 0, h = 0;
    int r = MPEG_Open(file.c_str(), offset, &w, &h);
    printf("open %d %dx%d; ", r, w, h);
}

static void run_Video(int times)
{
    for (int i = 0; i < times; i++) {
        memset(frame, 0xEE, sizeof frame);
        int r = MPEG_Run(frame, W, H);
        printf("%s%s ", r ? "" : "end:", classify(frame, W, H).c_str());
    }
}

static void close_Video()
{
    memset(frame, 0xEE, sizeof frame);
    MPEG_Close();
    printf("close %s; ", classify(frame, W, H).c_str());
}

TEST(Mpeg, DeliveriesAfterFirstAndLaterOpenings)
{
    struct Case {
        const char* behaviour;
        std::string video;
        int runs;            // pictures in the stream, plus one that meets its end
        const char* first;   // first opening of the program, to the end, then closed
        const char* again;   // the same video opened again
    } cases[] = {
        {"I P P: second picture, first, then one behind",
         "ipp.m1v", 7,
         "open 1 40x24; F1 F0 F1 F2 F3 F4 end:- close F5; ",
         "open 1 40x24; F0 F0 F1 F2 F3 F4 end:- close F5; "},
        {"I only", "i_only.m1v", 6,
         "open 1 40x24; F1 F0 F1 F2 F3 end:- close F4; ",
         "open 1 40x24; F0 F0 F1 F2 F3 end:- close F4; "},
        {"B pictures come out in display order", "ibbp.m1v", 8,
         "open 1 40x24; F3 F0 F1 F2 F3 F4 F5 end:- close F6; ",
         "open 1 40x24; F0 F0 F1 F2 F3 F4 F5 end:- close F6; "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        std::string out = in_Child([&] {
            open_Video(kFixtures + c.video);
            run_Video(c.runs);
            close_Video();
            printf("| ");
            open_Video(kFixtures + c.video);
            run_Video(c.runs);
            close_Video();
        });
        EXPECT_EQ(out, std::string(c.first) + "| " + c.again);
    }
}

TEST(Mpeg, OnePictureStreamAndCloseRightAfterOpen)
{
    std::string out = in_Child([] {
        open_Video(kFixtures + "one.m1v");
        open_Video(kFixtures + "ipp.m1v");
        close_Video();
        open_Video(kFixtures + "one.m1v");
        run_Video(2);
        close_Video();
    });
    EXPECT_EQ(out,
              "open 0 0x0; "                      // first opening: the probe meets the end
              "open 1 40x24; close -; "           // nothing delivered, nothing stored
              "open 1 40x24; F3 end:- close F3; ");   // later openings probe with one picture
}

using MpegStream = PackDir;

TEST_F(MpegStream, EndsWithoutEndCodeOrAtTheNextMember)
{
    std::string ipp = read_File(kFixtures + "ipp.m1v");
    std::string noend = ipp.substr(0, ipp.size() - 4);
    write("noend.m1v", noend);
    write("p.dat", make_Pack({{"a.m1v", noend}, {"b.m1v", read_File(kFixtures + "i_only.m1v")}}));
    dat_Init("p.dat");
    struct Case {
        const char* behaviour;
        std::string file;
        int offset;
    } cases[] = {
        {"a stream without end code gives its last pictures", "noend.m1v", 0},
        {"a member ends where the next member starts", "p.dat", dat_GetOffset("a.m1v")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        std::string out = in_Child([&] {
            open_Video(c.file, c.offset);
            run_Video(8);
            close_Video();
        });
        EXPECT_EQ(out, "open 1 40x24; F1 F0 F1 F2 F3 F4 end:- end:- close F5; ");
    }
}

TEST(Mpeg, NeverWritesBeyondTheCallersBuffer)
{
    // A 40 x 24 buffer while a 160 x 120 video is open, as when another
    // plug-in's video holds the one decoder.
    std::string out = in_Child([] {
        open_Video(kClip);
        bool overflow = false;
        for (int i = 0; i < 80; i++) {
            memset(frame, 0xEE, sizeof frame);
            MPEG_Run(frame, W, H);
            overflow = overflow || classify(frame, W, H) == "OVERFLOW";
        }
        MPEG_Close();
        printf("%s", overflow ? "overflow" : "contained");
    });
    EXPECT_EQ(out, "open 1 160x120; contained");
}

TEST(Mpeg, BadStreamsEndCleanly)
{
    std::string ipp = read_File(kFixtures + "ipp.m1v");
    std::string noise;
    for (unsigned i = 0, x = 12345; i < 3000; i++, x = x * 1103515245 + 12345) noise += char(x >> 16);
    std::string tail_of_ipp = read_File(kFixtures + "ipp.m1v").substr(0, 10);
    struct Case {
        const char* behaviour;
        std::string file;
        int offset;
        const char* expect;   // the opening's line
    } cases[] = {
        {"missing file", "/nonexistent/v.m1v", 0, "open 0 0x0; "},
        {"negative offset", kFixtures + "ipp.m1v", -4, "open 0 0x0; "},
        {"offset past the end", kFixtures + "ipp.m1v", 100000, "open 0 0x0; "},
        {"noise", "<noise>", 0, "open 0 0x0; "},
        {"cut inside the sequence header", "<cut>", 0, "open 0 0x0; "},
        {"damaged pictures", kFixtures + "damaged.m1v", 0, "open 1 40x24; "},
    };
    char tmpl[] = "/tmp/morvek-mpeg-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::ofstream(dir + "/noise", std::ios::binary) << noise;
    std::ofstream(dir + "/cut", std::ios::binary) << tail_of_ipp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        std::string file = c.file == "<noise>" ? dir + "/noise" : c.file == "<cut>" ? dir + "/cut" : c.file;
        std::string out = in_Child([&] {
            open_Video(file, c.offset);
            run_Video(20);
            close_Video();
        });
        EXPECT_EQ(out.substr(0, strlen(c.expect)), c.expect) << out;
        EXPECT_EQ(out.find("OVERFLOW"), std::string::npos) << out;
        EXPECT_NE(out.find("end:- end:-"), std::string::npos) << "ends and stays ended: " << out;
    }
    std::filesystem::remove_all(dir);
}

// The picture step fed directly: field pictures (which no encoder here
// makes) and a coded width wider than the picture.
TEST(MpegPictureStep, FieldPairsAreStoredAsWholeFrames)
{
    std::string out = in_Child([] {
        static unsigned char out[10 * 4 + kGuard], plane[16 * 4];
        coded_picture_width = 16;
        horizontal_size = 10;
        vertical_size = 4;
        MPEG_output = out;
        MPEG_output_width = 10;
        MPEG_output_height = 4;
        auto step = [&](int structure, int type, int value) {
            for (int i = 0; i < 16 * 4; i++) plane[i] = i % 16 < 10 ? value : 255;
            memset(out, 0xEE, sizeof out);
            getpicture({structure, type, plane});
        };
        auto show = [&] {
            bool same = true;
            for (int i = 1; i < 10 * 4; i++) same = same && out[i] == out[0];
            for (int i = 10 * 4; i < 10 * 4 + kGuard; i++) same = same && out[i] == 0xEE;
            if (out[0] == 0xEE) printf("- ");
            else if (same) printf("%d ", out[0]);
            else printf("? ");
        };
        step(FRAME_PICTURE, I_TYPE, 10), show();   // the program's first frame: not stored
        step(TOP_FIELD, P_TYPE, 20), show();       // first field: nothing yet
        step(BOTTOM_FIELD, P_TYPE, 21), show();    // pair complete: the previous reference
        step(FRAME_PICTURE, P_TYPE, 30), show();   // the field pair as one frame
        step(TOP_FIELD, I_TYPE, 40), show();
        step(FRAME_PICTURE, P_TYPE, 50), show();   // a frame after a lone field
        step(FRAME_PICTURE, B_TYPE, 60), show();   // B frames at once
        step(TOP_FIELD, P_TYPE, 70), show();
        memset(out, 0xEE, sizeof out);
        putlast(), show();                          // half a frame is not stored
        step(BOTTOM_FIELD, P_TYPE, 71), show();
        memset(out, 0xEE, sizeof out);
        putlast(), show();
    });
    EXPECT_EQ(out, "- - 10 21 - odd number of field pictures\n40 60 - last frame incomplete, not stored\n- 50 71 ");
}

// Pictures a stream delivers from an opening to its end (at most 500).
static int count_Pictures(std::vector<unsigned char>& buf, int w, int h)
{
    int n = 0;
    while (n < 500 && MPEG_Run(buf.data(), w, h)) n++;
    return n;
}

TEST_F(MpegStream, ShowClipPlaysFromAPackAndLoops)
{
    write("in/clip.m1v", read_File(kClip));
    write("in/zz.m1v", read_File(kFixtures + "i_only.m1v"));   // a video right after the clip
    write("in/sky.png", "not looked at");
    ASSERT_EQ(std::system((std::string(MORVEK_DATPACK) + " p.dat in").c_str()), 0);
    dat_Init("p.dat");
    std::string out = in_Child([] {
        int w = 0, h = 0;
        int offset = dat_GetOffset("CLIP.M1V");
        for (int pass = 0; pass < 2; pass++) {
            int r = MPEG_Open("p.dat", offset, &w, &h);
            std::vector<unsigned char> buf((size_t)w * h);
            printf("open %d %dx%d: %d pictures; ", r, w, h, count_Pictures(buf, w, h));
            MPEG_Close();
        }
    });
    EXPECT_EQ(out, "open 1 160x120: 64 pictures; open 1 160x120: 64 pictures; ");
}
