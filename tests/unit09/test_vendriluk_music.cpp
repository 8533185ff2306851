// Vendriluk's music: the module composed from the show's score must change
// phrase where the show changes scene (the byte positions of the driver's
// music table at 176400 bytes a second), play once through past the end
// position 17000000, and the MP3 the build makes must decode to more than
// that many bytes of 44100 Hz stereo PCM.
#include <gtest/gtest.h>
#include <mpg123.h>
#include <unistd.h>
#include <xmp.h>

#include <filesystem>

#include "subprocess.h"

namespace fs = std::filesystem;

static const double kBytesPerSecond = 44100 * 4;

TEST(VendrilukMusic, PhrasesChangeAtTheShowsMusicPositions)
{
    // The order positions where the phrases after the intro begin, and the
    // music position at which the show moves on to the next scene.
    const struct {
        int order;
        double position;
    } phrases[] = {{4, 2982544},   {6, 4264168},   {8, 5450070},   {10, 6810684},  {12, 8327916},
                   {14, 9719988},  {16, 10962404}, {18, 12392536}, {20, 13515318}, {22, 14445396}};
    char tmpl[] = "/tmp/morvek-vendril-XXXXXX";
    fs::path dir = mkdtemp(tmpl);
    std::string xm = (dir / "vendril.xm").string();
    RunResult r = run_In_Dir({MORVEK_COMPOSE, std::string(MORVEK_SOURCE_DIR) + "/shows/vendriluk/music.score", xm}, {});
    ASSERT_EQ(r.code, 0) << r.err;
    xmp_context ctx = xmp_create_context();
    ASSERT_EQ(xmp_load_module(ctx, xm.c_str()), 0);
    ASSERT_EQ(xmp_start_player(ctx, 44100, 0), 0);
    std::map<int, double> started;   // order position -> seconds
    double bytes = 0;
    xmp_frame_info info;
    while (xmp_play_frame(ctx) == 0) {
        xmp_get_frame_info(ctx, &info);
        if (info.loop_count > 0) break;
        if (!started.count(info.pos)) started[info.pos] = bytes / kBytesPerSecond;
        bytes += info.buffer_size;
    }
    xmp_end_player(ctx);
    xmp_free_context(ctx);
    fs::remove_all(dir);
    for (const auto& p : phrases) {
        SCOPED_TRACE(p.order);
        ASSERT_TRUE(started.count(p.order));
        EXPECT_NEAR(started[p.order], p.position / kBytesPerSecond, 0.1);
    }
    EXPECT_GT(bytes, 17000000 + 2 * kBytesPerSecond);   // the end picture comes while it still plays
    EXPECT_LT(bytes, 17000000 + 10 * kBytesPerSecond);
}

TEST(VendrilukMusic, TheBuiltStreamDecodesPastTheEndPosition)
{
    mpg123_init();
    mpg123_handle* mh = mpg123_new(nullptr, nullptr);
    ASSERT_NE(mh, nullptr);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    ASSERT_EQ(mpg123_open(mh, MORVEK_VENDRIL_MP3), MPG123_OK);
    long rate;
    int channels, encoding;
    ASSERT_EQ(mpg123_getformat(mh, &rate, &channels, &encoding), MPG123_OK);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(encoding, MPG123_ENC_SIGNED_16);
    unsigned char buf[65536];
    size_t got, total = 0;
    int err;
    while ((err = mpg123_read(mh, buf, sizeof buf, &got)) == MPG123_OK) total += got;
    total += got;
    EXPECT_EQ(err, MPG123_DONE);
    mpg123_close(mh);
    mpg123_delete(mh);
    EXPECT_GT(total, 17000000u);
}
