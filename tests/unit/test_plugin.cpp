// Plug-in base classes: Layer rescaling, ownership chains, wrong requests,
// the bound on the requests of a frame and a failed allocation.
#include <gtest/gtest.h>

#include <vector>

#include "fatal.h"
#include "memory_limit.h"
#include "morvek.h"
#include "small_stack.h"

TEST(Layer, KeepsItsImageAndRescalesWithContents)
{
    Layer layer(nullptr);
    Gfx* a = plg_Stream(&layer, 320, 240);
    for (int i = 0; i < 320 * 240; i++) a->pixels[i] = (unsigned char)((i % 320) ^ (i / 320));
    EXPECT_EQ(plg_Stream(&layer, 320, 240), a);
    Gfx* big = plg_Stream(&layer, 640, 480);
    ASSERT_EQ(big->width, 640);
    ASSERT_EQ(big->height, 480);
    for (int y = 0; y < 480; y += 7)
        for (int x = 0; x < 640; x += 5)
            ASSERT_EQ(big->pixels[y * 640 + x], (unsigned char)((x / 2) ^ (y / 2)));
    Gfx* back = plg_Stream(&layer, 320, 240);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) ASSERT_EQ(back->pixels[y * 320 + x], (unsigned char)(x ^ y));
    // A change of one side alone rescales as well: rows doubled, then
    // columns doubled.
    Gfx* tall = plg_Stream(&layer, 320, 480);
    for (int y = 0; y < 480; y += 3)
        for (int x = 0; x < 320; x += 7) ASSERT_EQ(tall->pixels[y * 320 + x], (unsigned char)(x ^ (y / 2)));
    Gfx* wide = plg_Stream(&layer, 640, 480);
    for (int y = 0; y < 480; y += 3)
        for (int x = 0; x < 640; x += 7) ASSERT_EQ(wide->pixels[y * 640 + x], (unsigned char)((x / 2) ^ (y / 2)));
}

static int destroyed[3];
static int destroyed_count;

class Probe : public Value {
public:
    int id;
    Probe(PlugIn* next, int id) : Value(next), id(id) {}
    using Value::Plug;
    float Plug() override { return id; }
    ~Probe() override { destroyed[destroyed_count++] = id; }
};

TEST(PlugIn, DeletingTheHeadDeletesTheChainNewestFirst)
{
    destroyed_count = 0;
    PlugIn* chain = new Probe(nullptr, 1);
    chain = new Layer(chain);
    plg_Stream(chain, 16, 16);   // the layer's image is freed with it (checked by the sanitizer build)
    chain = new Probe(chain, 3);
    delete chain;
    ASSERT_EQ(destroyed_count, 2);
    EXPECT_EQ(destroyed[0], 3);
    EXPECT_EQ(destroyed[1], 1);
}

TEST(PlugIn, WrongRequestsAreFatal)
{
    // The error line goes to standard output, here sent where the death
    // test reads it.
    Constant c(nullptr, 5.0f);
    EXPECT_EXIT(
        {
            dup2(2, 1);
            c.Plug(4, 4);
        },
        ::testing::ExitedWithCode(1), "\n\n-> Error: stream request on value plugin !\n");
    Layer l(nullptr);
    EXPECT_EXIT(
        {
            dup2(2, 1);
            l.Plug();
        },
        ::testing::ExitedWithCode(1), "\n\n-> Error: value request on stream plugin !\n");
}

TEST(PlugIn, AFailedNewIsTheOutOfMemoryError)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer's allocator reports a failed new itself";
#endif
    // A container that grows past the memory there is: its new fails.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            plg_CatchNew();
            limit_Memory(64 << 20);
            std::vector<char> held;
            for (;;) held.resize(held.size() + (1 << 20));
        },
        ::testing::ExitedWithCode(1), "-> Error: out of memory !\n");
}

TEST(Layer, TheImageOfTheSizeBeforeStaysValidForOneMoreChange)
{
    // A mapper asks its target and its texture of one layer: 320x240, then
    // 256x256 in the same request. The target must still be readable.
    Layer layer(nullptr);
    Gfx* target = plg_Stream(&layer, 320, 240);
    target->pixels[0] = 77;
    Gfx* texture = plg_Stream(&layer, 256, 256);
    EXPECT_EQ(target->width, 320);   // read after the change: valid under the sanitizer build
    EXPECT_EQ(target->pixels[0], 77);
    EXPECT_EQ(texture->pixels[0], 77);
}

// Asks `child` for its value `times` times on every request; answers the sum.
class Fan : public Value {
public:
    PlugIn* child;
    long times;
    Fan(PlugIn* child, long times) : Value((PlugIn*)nullptr), child(child), times(times) {}
    using Value::Plug;
    float Plug() override
    {
        float sum = 0;
        for (long i = 0; i < times; i++) sum += plg_Value(child);
        return sum;
    }
};

TEST(PlugIn, ARequestMakesAtMostTheBoundOfRequestsInAll)
{
    // 2^20 requests, the outermost counted: a fan asking a constant
    // 2^20 - 1 times is the most; each outermost request counts anew.
    ASSERT_EQ(plg_MaxRequests, 1L << 20);
    Constant one(nullptr, 1.0f);
    Fan most(&one, (1L << 20) - 1);
    EXPECT_EQ(plg_Value(&most), 1048575.0f);
    EXPECT_EQ(plg_Value(&most), 1048575.0f);
    Fan inner(&one, (1L << 19) - 1), outer(&inner, 2);   // 1 + 2 x 2^19
    EXPECT_EXIT(
        {
            dup2(2, 1);
            plg_Value(&outer);
        },
        ::testing::ExitedWithCode(1),
        "-> Error: one frame makes more than 1048576 requests: declarations ask each other too often !\n");
}

// Asks `child` for a w x h image `times` times on every request; answers the
// last. The images are never looked at, so only the count of pixels asked
// for matters.
class StreamFan : public Stream {
public:
    PlugIn* child;
    long times;
    StreamFan(PlugIn* child, long times) : Stream((PlugIn*)nullptr), child(child), times(times) {}
    using Stream::Plug;
    Gfx* Plug(int w, int h) override
    {
        Gfx* g = nullptr;
        for (long i = 0; i < times; i++) g = plg_Stream(child, w, h);
        return g;
    }
};

TEST(PlugIn, AFrameAsksForAtMostTheBoundOfPixels)
{
    // 2^30 pixels in all, the outermost request counted: 64 requests of
    // 4096 x 4096 are the most; each outermost request counts anew, and
    // empty or negative sizes count nothing.
    ASSERT_EQ(plg_MaxFramePixels, 1LL << 30);
    StreamFan leaf(nullptr, 0);
    StreamFan most(&leaf, 63);
    plg_Stream(&most, 4096, 4096);
    plg_Stream(&most, 4096, 4096);
    StreamFan empty(&leaf, 100);
    plg_Stream(&empty, -4096, 4096);
    plg_Stream(&empty, 0, 1 << 30);
    const struct {
        long times;
        int w, h;
        const char* why;
    } over[] = {
        {64, 4096, 4096, "one request of 4096 x 4096 too many"},
        {0, 65536, 32768, "one request past the bound, its size past an int"},
        {1, 1 << 15, 1 << 15, "the outermost request alone takes the whole bound"},
    };
    for (const auto& c : over) {
        SCOPED_TRACE(c.why);
        StreamFan fan(&leaf, c.times);
        EXPECT_EXIT(
            {
                dup2(2, 1);
                plg_Stream(&fan, c.w, c.h);
            },
            ::testing::ExitedWithCode(1),
            "-> Error: one frame asks for more than 1073741824 pixels: declarations ask each other for too much !\n");
    }
}

// Counts its deletions and checks they come newest first.
class Link : public Value {
public:
    static int deleted, last_id;
    static bool in_order;
    int id;
    Link(PlugIn* next, int id) : Value(next), id(id) {}
    using Value::Plug;
    float Plug() override { return id; }
    ~Link() override
    {
        if (deleted > 0 && id != last_id - 1) in_order = false;
        last_id = id;
        deleted++;
    }
};
int Link::deleted, Link::last_id;
bool Link::in_order;

TEST(PlugIn, ALongChainIsDeletedWithoutDeepRecursion)
{
    // One stack frame per link overflowed a 1 MB stack at this length.
    const int n = 300000;
    PlugIn* chain = nullptr;
    for (int i = 0; i < n; i++) chain = new Link(chain, i);
    Link::deleted = 0;
    Link::in_order = true;
    run_On_Small_Stack([&] { delete chain; });
    EXPECT_EQ(Link::deleted, n);
    EXPECT_TRUE(Link::in_order);
    EXPECT_EQ(Link::last_id, 0);
}
