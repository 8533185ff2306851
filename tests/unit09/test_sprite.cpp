// Sprite animations: the turned square's placement and source walk at the
// angles and sizes where truncation decides a pixel, clipping at every edge,
// the time limits and hide flags of ani_Draw, and ani_Load on good, short
// and damaged files (the pictures come from a table).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "scene_fixture.h"
#include "sprite.h"

namespace {

// An image whose pixels sit between two guard bands that no draw may touch.
struct Image {
    enum { GUARD = 64 };
    std::vector<unsigned char> buf;
    Gfx g{};
    Image(int w, int h, unsigned char fill = 7) : buf((size_t)w * h + 2 * GUARD, 0xEE)
    {
        g.w = w;
        g.h = h;
        g.pixels = buf.data() + GUARD;
        memset(g.pixels, fill, (size_t)w * h);
    }
    unsigned char at(int x, int y) const { return g.pixels[y * g.w + x]; }
    bool guards_intact() const
    {
        for (int i = 0; i < GUARD; i++)
            if (buf[i] != 0xEE || buf[buf.size() - 1 - i] != 0xEE) return false;
        return true;
    }
};

// A picture whose every pixel names its place: 1 + x + w * y (w * h < 255).
Sprite* ramp(int w, int h)
{
    Sprite* s = spr_Init(w, h);
    for (int i = 0; i < w * h; i++) s->pixels[i] = (unsigned char)(1 + i);
    return s;
}

// An animation of one track holding `s` as its square, for spr_Draw alone.
struct OneSprite {
    AniTrack track{};
    AniTrack* tracks[2] = {nullptr, &track};
    Animation anim{tracks, 1, 2, nullptr, 0};
    explicit OneSprite(Sprite* s) { track.sprite = s; }
    ~OneSprite() { spr_Done(track.sprite); }
};

// The Part's arithmetic evaluated straight, pixel by pixel, without the
// incremental walk or the clipping: what image pixel (X, Y) should show.
struct Reference {
    long long x0, y0, W, H, dux, dvx, duy, dvy, u, v;
    Reference(int w, float angle, int x, int y)
    {
        const double pi = 3.14159265359;
        float A = (float)(angle * 2 * pi / 256), r = (float)(w * 0.7071067811865476);
        auto ti = [](double d) { return (long long)std::trunc(d); };
        long long K = std::max(std::llabs(ti(r * cos(A + pi / 4))), std::llabs(ti(r * cos(A - pi / 4)))) - w / 2;
        long long L = std::max(std::llabs(ti(r * sin(A + pi / 4))), std::llabs(ti(r * sin(A - pi / 4)))) - w / 2;
        x0 = x - K, y0 = y - L, W = w + 2 * K, H = w + 2 * L;
        dux = ti(65536 * cos(A)), dvx = ti(65536 * sin(-A));
        duy = ti(65536 * cos(pi / 2 - A)), dvy = ti(65536 * sin(pi / 2 - A));
        u = ti(65536 * (w / 2.0 - r * cos(pi / 4 - A))) - K * dux - L * duy;
        v = ti(65536 * (w / 2.0 - r * sin(pi / 4 - A))) - K * dvx - L * dvy;
    }
    // The source pixel (su, sv) for image pixel (X, Y); false outside the rectangle.
    bool source(int X, int Y, int* su, int* sv) const
    {
        long long i = X - x0, j = Y - y0;
        if (i < 0 || j < 0 || i >= W || j >= H) return false;
        *su = (int)((u + i * dux + j * duy) >> 16);
        *sv = (int)((v + i * dvx + j * dvy) >> 16);
        return true;
    }
};

// Compares every pixel of `img` (filled with 7 before the draw) with `s`
// drawn at (x, y) turned by angle, as the reference places it.
void expect_Drawn_Like_Reference(const Image& img, const Sprite* s, float angle, int x, int y)
{
    Reference ref(s->w, angle, x, y);
    for (int Y = 0; Y < img.g.h; Y++)
        for (int X = 0; X < img.g.w; X++) {
            int su, sv;
            unsigned char want = 7;
            if (ref.source(X, Y, &su, &sv) && su >= 0 && sv >= 0 && su < s->w && sv < s->h && s->rows[sv][su])
                want = s->rows[sv][su];
            ASSERT_EQ(img.at(X, Y), want) << "angle " << angle << " at " << x << "," << y << ": pixel " << X << ","
                                          << Y;
        }
    EXPECT_TRUE(img.guards_intact());
}

// Draws `s` at (x, y) turned by angle onto a w x h image and compares every
// pixel with the reference.
void expect_Like_Reference(const Sprite* s, float angle, int x, int y, int w, int h)
{
    Sprite* copy = spr_Init(s->w, s->h);
    memcpy(copy->pixels, s->pixels, (size_t)s->w * s->h);
    OneSprite one(copy);
    Image img(w, h);
    spr_Draw(&one.anim, 1, angle, x, y, &img.g);
    expect_Drawn_Like_Reference(img, s, angle, x, y);
}

}   // namespace

TEST(SprDraw, AngleZeroCopiesA15WideSquareOntoXToX14)
{
    OneSprite one(ramp(15, 15));
    one.track.sprite->rows[3][4] = 0;   // transparent
    Image img(40, 40);
    spr_Draw(&one.anim, 1, 0, 10, 20, &img.g);
    for (int Y = 0; Y < 40; Y++)
        for (int X = 0; X < 40; X++) {
            bool inside = X >= 10 && X <= 24 && Y >= 20 && Y <= 34;
            int want = inside ? 1 + (X - 10) + 15 * (Y - 20) : 7;
            if (X == 14 && Y == 23) want = 7;
            ASSERT_EQ(img.at(X, Y), want) << X << "," << Y;
        }
}

TEST(SprDraw, AngleZeroOnA12WideSquareLeavesItsOuterRing)
{
    // K = L = -1: the truncated extents shrink the rectangle by one all round.
    OneSprite one(ramp(12, 12));
    Image img(30, 30);
    spr_Draw(&one.anim, 1, 0, 5, 6, &img.g);
    for (int Y = 0; Y < 30; Y++)
        for (int X = 0; X < 30; X++) {
            bool inside = X >= 6 && X <= 15 && Y >= 7 && Y <= 16;
            ASSERT_EQ(img.at(X, Y), inside ? 1 + (X - 5) + 12 * (Y - 6) : 7) << X << "," << Y;
        }
}

TEST(SprDraw, QuarterTurnWalksUpColumnsAlongRowsAndRightAlongRowsDownwards)
{
    // At angle 64 the steps are int(65536 sin) = 65535, not 65536: worked by
    // hand, u starts at 0 and v at int(65536 * 15.0000003) = 983040, so image
    // column x shows source row 15 (outside: nothing), and columns x+1..x+14
    // source rows 14..1; image rows y and y+1 both show source column 0.
    OneSprite one(ramp(15, 15));
    Image img(40, 40);
    spr_Draw(&one.anim, 1, 64, 10, 10, &img.g);
    auto src = [](unsigned char p, int* su, int* sv) { *su = (p - 1) % 15, *sv = (p - 1) / 15; };
    for (int Y = 10; Y < 25; Y++) EXPECT_EQ(img.at(10, Y), 7) << Y;
    for (int j = 0; j < 15; j++)
        for (int i = 1; i < 15; i++) {
            int su, sv;
            src(img.at(10 + i, 10 + j), &su, &sv);
            int v = 983040 - i * 65535, u = j * 65535;
            ASSERT_EQ(sv, v >> 16) << i << "," << j;
            ASSERT_EQ(su, u >> 16) << i << "," << j;
        }
    int su, sv;
    src(img.at(11, 10), &su, &sv);
    EXPECT_EQ(su, 0);   // the top-left of the source is now at the top right...
    EXPECT_EQ(sv, 14);
    src(img.at(24, 24), &su, &sv);
    EXPECT_EQ(su, 13);
    EXPECT_EQ(sv, 1);   // ...turned clockwise
}

TEST(SprDraw, EveryAngleAndPlacementMatchesTheArithmeticAndStaysInTheImage)
{
    Sprite* s = ramp(15, 15);
    s->rows[7][7] = 0;
    const float angles[] = {0, 64, 32, 100, -37.5f, 128, 200.25f, 1000};
    // Inside, across each edge and corner, and wholly outside.
    const int places[][2] = {{8, 6}, {-5, 4}, {4, -6}, {22, 5}, {3, 17}, {-9, -9}, {24, 20}, {-30, 3}, {40, 40},
                              {-14, 3}, {3, -14}, {29, 2}, {2, 24}};
    for (float a : angles)
        for (auto& p : places) expect_Like_Reference(s, a, p[0], p[1], 30, 25);
    spr_Done(s);
}

TEST(SprDraw, FarOffPositionsAndUnusableAnglesDrawNothing)
{
    OneSprite one(ramp(15, 15));
    const int far[][2] = {{INT32_MIN, 0}, {INT32_MAX, 0}, {0, INT32_MIN}, {0, INT32_MAX}, {INT32_MIN, INT32_MIN}};
    for (auto& p : far) {
        Image img(20, 20);
        spr_Draw(&one.anim, 1, 32, p[0], p[1], &img.g);
        for (int i = 0; i < 400; i++) ASSERT_EQ(img.g.pixels[i], 7);
        EXPECT_TRUE(img.guards_intact());
    }
    for (float a : {NAN, INFINITY, -INFINITY}) {
        Image img(20, 20);
        spr_Draw(&one.anim, 1, a, 2, 2, &img.g);
        for (int i = 0; i < 400; i++) ASSERT_EQ(img.g.pixels[i], 7);
    }
}

// --- animation files ---------------------------------------------------------

namespace {

struct KeyRow {
    float x, y, angle;
    unsigned char hide;
};

struct TrackRec {
    std::string name;   // up to 9 bytes written as given (NUL padded)
    std::vector<KeyRow> keys;
};

void put16(std::string& out, int v)
{
    out += (char)(v & 255);
    out += (char)(v >> 8 & 255);
}

void put_Float(std::string& out, float f)
{
    uint32_t b;
    memcpy(&b, &f, 4);
    for (int i = 0; i < 4; i++) out += (char)(b >> 8 * i);
}

std::string encode(int keys, const std::vector<TrackRec>& tracks, int count = -1)
{
    std::string out = "123456789";
    put16(out, keys);
    put16(out, count < 0 ? (int)tracks.size() + 1 : count);
    for (const TrackRec& t : tracks) {
        std::string name = t.name;
        name.resize(9, '\0');
        out += name;
        put16(out, 0x1234);
        put16(out, 0x5678);
        for (const KeyRow& k : t.keys) put_Float(out, k.x);
        for (const KeyRow& k : t.keys) put_Float(out, k.y);
        for (const KeyRow& k : t.keys) put_Float(out, k.angle);
        for (const KeyRow& k : t.keys) out += (char)k.hide;
    }
    return out;
}

// The pictures ani_Read may ask for: "dot.png" a 1 x 1 picture of 9, "dot2"
// one of 5, "wide.png" 10 x 6, "edge.png" 1 x 2731 (square 4096 x 4096:
// exactly 16M pixels) and "long.png" 1 x 2732 (square 4098 x 4098, past
// them); anything else is missing. `loads` counts the calls per name.
std::map<std::string, int> loads;

Sprite* table_Loader(const char* file)
{
    std::string f = file;
    loads[f]++;
    if (f == "dot.png" || f == "dot2.png") {
        Sprite* s = spr_Init(1, 1);
        s->pixels[0] = f == "dot.png" ? 9 : 5;
        return s;
    }
    if (f == "wide.png") return ramp(10, 6);
    if (f == "edge.png") return spr_Init(1, 2731);
    if (f == "long.png") return spr_Init(1, 2732);
    return nullptr;
}

Animation* read_Bytes(const std::string& bytes)
{
    FILE* f = fmemopen((void*)bytes.data(), bytes.size(), "rb");
    Animation* a = ani_Read(f, table_Loader);
    fclose(f);
    return a;
}

// Where the one-pixel sprites of `anim` land at time t, by ink: (x, y) or (-1, -1).
std::map<int, std::pair<int, int>> places_At(Animation* anim, float t, int x = 0, int y = 0)
{
    Image img(300, 300, 0);
    ani_Draw(anim, x, y, t, &img.g);
    std::map<int, std::pair<int, int>> where;
    for (int Y = 0; Y < 300; Y++)
        for (int X = 0; X < 300; X++)
            if (img.at(X, Y)) where[img.at(X, Y)] = {X, Y};
    return where;
}

}   // namespace

TEST(AniLoad, PictureIsCentredInASquareOneAndAHalfTimesItsSide)
{
    Animation* a = read_Bytes(encode(1, {{"wide", {{0, 0, 0, 0}}}}));
    ASSERT_NE(a, nullptr);
    const Sprite* s = a->tracks[1]->sprite;
    ASSERT_EQ(s->w, 15);
    ASSERT_EQ(s->h, 15);
    EXPECT_EQ(a->tracks[1]->work, nullptr);
    for (int y = 0; y < 15; y++)
        for (int x = 0; x < 15; x++) {
            bool in = x >= 2 && x < 12 && y >= 4 && y < 10;
            ASSERT_EQ(s->rows[y][x], in ? 1 + (x - 2) + 10 * (y - 4) : 0) << x << "," << y;
        }
    EXPECT_EQ(a->tracks[1]->tag1, 0x1234);
    EXPECT_EQ(a->tracks[1]->tag2, 0x5678);
    ani_Done(a);
}

TEST(AniLoad, TablesAndDifferencesLeadBackToKeyZero)
{
    Animation* a = read_Bytes(encode(3, {{"dot", {{1, 2, 3, 0}, {11, 22, 33, 1}, {4, 8, 16, 0}}}}));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->keys, 3);
    EXPECT_EQ(a->count, 2);
    const AniTrack* t = a->tracks[1];
    const float dx[] = {10, -7, -3}, dy[] = {20, -14, -6}, da[] = {30, -17, -13};
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(t->dx[k], dx[k]) << k;
        EXPECT_EQ(t->dy[k], dy[k]) << k;
        EXPECT_EQ(t->dangle[k], da[k]) << k;
    }
    EXPECT_EQ(t->hide[1], 1);
    EXPECT_EQ(t->angle[2], 16);
    ani_Done(a);
}

TEST(AniLoad, DamagedFilesAreRefusedAndFreed)
{
    const std::string good = encode(2, {{"dot", {{1, 1, 0, 0}, {2, 2, 0, 0}}}, {"dot2", {{3, 3, 0, 0}, {4, 4, 0, 0}}}});
    std::string unterminated = good;
    memcpy(&unterminated[13], "abcdefghi", 9);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"keys 0", encode(0, {{"dot", {}}})},
        {"count 0", encode(1, {}, 0)},
        {"a name without NUL in its 9 bytes", unterminated},
        {"a missing picture", encode(1, {{"dot", {{0, 0, 0, 0}}}, {"nothere", {{0, 0, 0, 0}}}})},
        {"more records announced than present", encode(2, {{"dot", {{1, 1, 0, 0}, {2, 2, 0, 0}}}}, 3)},
    };
    for (auto& c : cases) EXPECT_EQ(read_Bytes(c.bytes), nullptr) << c.what;
    for (size_t n = 0; n < good.size(); n++) EXPECT_EQ(read_Bytes(good.substr(0, n)), nullptr) << n << " bytes";
    Animation* a = read_Bytes(good + "trailing bytes are not read");
    EXPECT_NE(a, nullptr);
    ani_Done(a);
}

TEST(AniLoad, TracksNamingOnePictureShareOneSquare)
{
    // Tracks 1 and 3 name dot, track 2 dot2: two pictures loaded, two squares.
    loads.clear();
    Animation* a = read_Bytes(encode(1, {{"dot", {{3, 4, 0, 0}}}, {"dot2", {{10, 4, 0, 0}}}, {"dot", {{20, 7, 0, 0}}}}));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(loads["dot.png"], 1);
    EXPECT_EQ(loads["dot2.png"], 1);
    EXPECT_EQ(a->squareCount, 2);
    EXPECT_EQ(a->tracks[1]->sprite, a->tracks[3]->sprite);
    EXPECT_NE(a->tracks[1]->sprite, a->tracks[2]->sprite);
    // Each track still draws its own picture at its own place.
    Image img(32, 32, 0);
    ani_Draw(a, 0, 0, 0, &img.g);
    int inked = 0;
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) inked += img.at(x, y) != 0;
    EXPECT_EQ(inked, 3);
    EXPECT_EQ(img.at(3, 4), 9);
    EXPECT_EQ(img.at(10, 4), 5);
    EXPECT_EQ(img.at(20, 7), 9);
    ani_Done(a);
}

TEST(AniLoad, SquaresPastSixteenMegapixelsEndTheProgram)
{
    Animation* edge = read_Bytes(encode(1, {{"edge", {{0, 0, 0, 0}}}}));
    ASSERT_NE(edge, nullptr) << "a square of exactly 16777216 pixels is allowed";
    EXPECT_EQ(edge->tracks[1]->sprite->w, 4096);
    ani_Done(edge);
    // Eight tracks naming the picture: the first one ends the load.
    std::vector<TrackRec> eight(8, TrackRec{"long", {{0, 0, 0, 0}}});
    loads.clear();
    const std::string bytes = encode(1, eight);
    FILE* f = fmemopen((void*)bytes.data(), bytes.size(), "rb");
    ExitCapture r = capture_Exit([&] { ani_Read(f, table_Loader); });
    fclose(f);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "-> Error: ani_Load(): sprite long.png (1x2732) too large to turn: its 4098x4098 square "
                     "passes 16777216 pixels !\n");
    EXPECT_EQ(loads["long.png"], 1);
}

TEST(AniDraw, CountOneLoadsAndDrawsNothing)
{
    Animation* a = read_Bytes(encode(4, {}));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(places_At(a, 1.5f).empty());
    ani_Done(a);
}

TEST(AniDraw, TimeIsHeldToTheKeysAndInterpolatedLinearly)
{
    // One-pixel sprites land on their (truncated) interpolated position.
    Animation* a = read_Bytes(encode(3, {{"dot", {{0, 10, 0, 0}, {40, 30, 0, 0}, {250, 50, 0, 0}}}}));
    ASSERT_NE(a, nullptr);
    using P = std::pair<int, int>;
    const struct {
        float t;
        P at;
    } cases[] = {
        {0, {0, 10}},
        {0.5f, {20, 20}},
        {1.25f, {92, 35}},
        // t = keys is held at 2.99: 250 - 0.99 * 250 = 2.5, 50 - 0.99 * 40 = 10.4
        {3, {2, 10}},
        {1e9f, {2, 10}},
        {NAN, {2, 10}},
        {-3, {0, 10}},
        {-0.5f, {0, 10}},   // any negative time is key 0, not a step back from it
        // just below the hold: key 2 with f = 15/16, 250 - 234.375 and 50 - 37.5
        {2.9375f, {15, 12}},
    };
    for (auto& c : cases) EXPECT_EQ(places_At(a, c.t)[9], c.at) << "t = " << c.t;
    EXPECT_EQ(places_At(a, 0.5f, 10, 20)[9], P(30, 40)) << "offset by (x, y)";
    ani_Done(a);
}

TEST(AniDraw, HideFlagHidesItsWholeStretchAndLaterTracksCoverEarlier)
{
    Animation* a = read_Bytes(encode(4, {{"dot", {{5, 5, 0, 0}, {5, 5, 0, 0}, {5, 5, 0, 1}, {5, 5, 0, 0}}},
                                         {"dot2", {{5, 5, 0, 0}, {6, 5, 0, 0}, {6, 5, 0, 0}, {6, 5, 0, 0}}}}));
    ASSERT_NE(a, nullptr);
    for (float t : {1.9f, 2.0f, 2.5f, 2.99f, 3.0f}) {
        auto at = places_At(a, t);
        bool hidden = t >= 2 && t < 3;
        EXPECT_EQ(at.count(9), hidden ? 0u : 1u) << "t = " << t;
    }
    auto at0 = places_At(a, 0);
    EXPECT_EQ(at0.count(9), 0u) << "track 2 is drawn after track 1, on the same pixel";
    EXPECT_EQ(at0[5], std::make_pair(5, 5));
    ani_Done(a);
}

TEST(AniDraw, AnyNonZeroHideFlagHides)
{
    for (int flag : {1, 2, 0x80, 0xFF}) {
        Animation* a = read_Bytes(encode(2, {{"dot", {{5, 5, 0, (unsigned char)flag}, {5, 5, 0, 0}}}}));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(places_At(a, 0.5f).count(9), 0u) << "flag " << flag;
        EXPECT_EQ(places_At(a, 1.5f).count(9), 1u) << "flag " << flag;
        ani_Done(a);
    }
}

TEST(AniDraw, TheAngleIsInterpolatedBetweenKeys)
{
    // The 10 x 6 picture in its 15 x 15 square, at angle 0 on key 0 and 128
    // (half a turn) on key 1; the stretch after key 1 leads back to 0.
    Animation* a = read_Bytes(encode(2, {{"wide", {{8, 6, 0, 0}, {8, 6, 128, 0}}}}));
    ASSERT_NE(a, nullptr);
    const struct {
        float t, angle;
    } cases[] = {
        {0.5f, 0 + 0.5f * 128},
        {0.25f, 0 + 0.25f * 128},
        {1.5f, 128 + 0.5f * (0 - 128)},
        {1.25f, 128 + 0.25f * (0 - 128)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.t);
        Image img(32, 32);
        ani_Draw(a, 0, 0, c.t, &img.g);
        expect_Drawn_Like_Reference(img, a->tracks[1]->sprite, c.angle, 8, 6);
    }
    ani_Done(a);
}
