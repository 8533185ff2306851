// Vendriluk's data as the build makes it: the start-up pictures and
// palettes, and the eleven scenes compiled inside their folders as the show
// driver compiles them, then played frame by frame under a controlled clock
// and key pulses: every scene moves and is not flat, the scenes the viewer
// steers answer their keys, Space restarts them, and the scripts together
// use every keyword of version 0.9.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "fork.h"
#include "gfx.h"
#include "key.h"
#include "plugin_fixture.h"
#include "screen.h"
#include "timeline.h"
#include "video.h"

namespace fs = std::filesystem;

static const fs::path kShow = MORVEK_VENDRILUK_DIR;

// The folder of each scene of the driver's table as the driver reaches it:
// from the show's folder into the first, then from each into the next.
static std::vector<fs::path> scene_Dirs()
{
    std::vector<fs::path> dirs;
    fs::path at = kShow;
    for (const ShowScene& s : show_Scenes) dirs.push_back(at = (at / s.folder).lexically_normal());
    return dirs;
}

static std::string read_File(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(VendrilukFiles, StartUpPicturesAndEveryPalette)
{
    const struct {
        const char* name;
        int w, h;
    } pictures[] = {
        {"01/tb.png", 256, 256},      {"01/tm.png", 256, 256},       {"01/tf.png", 256, 256},
        {"01/vendril.png", 640, 480}, {"17/titbkg.png", 640, 480},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        Gfx* img = gfx_Load((kShow / p.name).c_str());
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->w, p.w);
        EXPECT_EQ(img->h, p.h);
        std::set<int> levels(img->pixels, img->pixels + img->w * img->h);
        EXPECT_GT(levels.size(), 32u) << "a picture, not a flat fill";
        gfx_Done(img);
    }
    EXPECT_GT(fs::file_size(kShow / "01/lepo1.3ds"), 1000u);
    std::vector<fs::path> palettes = {kShow / "01/lepo1.pal", kShow / "01/vendril.pal", kShow / "17/my.pal"};
    std::vector<fs::path> dirs = scene_Dirs();
    for (int i = 0; i < show_SceneCount; i++)
        palettes.push_back(dirs[i] / fs::path(show_Scenes[i].file).replace_extension(".pal"));
    std::set<std::string> distinct;
    for (const fs::path& p : palettes) {
        SCOPED_TRACE(p.string());
        std::string pal = read_File(p);
        ASSERT_EQ(pal.size(), 768u);
        for (unsigned char c : pal) ASSERT_LE(c, 63);
        distinct.insert(pal);
    }
    EXPECT_EQ(distinct.size(), palettes.size()) << "every scene has a palette of its own";
}

// The type keyword of every declaration: the word after the label and its
// ":" or "=", up to the "(".
static std::set<std::string> keywords_Of(const std::string& script)
{
    std::set<std::string> found;
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line)) {
        size_t mark = line.find_first_of(":=");
        if (line.empty() || line[0] == '#' || mark == std::string::npos) continue;
        size_t open = line.find('(', mark);
        if (open != std::string::npos) found.insert(line.substr(mark + 1, open - mark - 1));
    }
    return found;
}

TEST(VendrilukFiles, ScriptsUseEveryKeywordAndExpressions)
{
    std::set<std::string> used;
    std::vector<fs::path> dirs = scene_Dirs();
    for (int i = 0; i < show_SceneCount; i++) {
        SCOPED_TRACE(show_Scenes[i].file);
        std::string text = read_File(dirs[i] / show_Scenes[i].file);
        ASSERT_FALSE(text.empty());
        EXPECT_NE(text.find("output=screen("), std::string::npos);
        EXPECT_NE(text.find("=["), std::string::npos) << "an expression in every scene";
        std::set<std::string> k = keywords_Of(text);
        used.insert(k.begin(), k.end());
    }
    std::set<std::string> all = {"loop", "texture",  "screen",  "mirror", "oscilator", "constant", "window",
                                 "mixer", "path", "key", "fork", "selector", "blender", "shift"};
    EXPECT_EQ(used, all);
}

// The whole show compiled once, each scene in its folder, and the output's
// input watched so that a test sees every frame the screen presents.
struct Probe : Stream {
    PlugIn* source;
    Gfx* last = nullptr;
    explicit Probe(PlugIn* s) : Stream((PlugIn*)nullptr), source(s) {}
    using Stream::Plug;
    Gfx* Plug(int w, int h) override { return last = source->Plug(w, h); }
};

static clock_t show_Clock;
static clock_t read_Clock()
{
    return show_Clock;
}

class VendrilukShow : public testing::Test {
protected:
    static inline Probe* probes[256];
    static inline clock_t (*keptClock)();

    static void SetUpTestSuite()
    {
        keptClock = plg_Clock;
        plg_Clock = read_Clock;
        // A scene that cannot be compiled ends the program, with exit code 0
        // for a missing file: here that is a failure.
        plg_OnExit = [](int code) {
            fprintf(stderr, "the engine ended the program with exit code %d\n", code);
            _exit(1);
        };
        show_Clock = 0;
        plg_Time = 0;
        plg_Freq = 1.0;
        press({});
        // Each scene compiled in its folder, reached as the driver reaches it.
        fs::path base = fs::current_path();
        testing::internal::CaptureStdout();
        fs::current_path(kShow);
        for (const ShowScene& row : show_Scenes) {
            fs::current_path(row.folder);
            Script* s = Load_Script(row.file, nullptr);
            plg_Scripts[row.key] = s;
            s->master = s;
            if (s->prev) s->prev->set_Master(s);
            plg_Outputs[row.key] = s->plg_Get("output");
            plg_Outputs[row.key]->Plug(0, 0);
        }
        testing::internal::GetCapturedStdout();
        fs::current_path(base);
        for (const ShowScene& row : show_Scenes) {
            Screen* screen = (Screen*)plg_Outputs[row.key];
            probes[row.key] = new Probe(screen->in);
            screen->in = probes[row.key];
        }
    }
    static void TearDownTestSuite()
    {
        for (const ShowScene& row : show_Scenes) {
            delete plg_Scripts[row.key];
            delete probes[row.key];
            plg_Scripts[row.key] = nullptr;
            plg_Outputs[row.key] = nullptr;
        }
        video_Done();
        plg_Clock = keptClock;
        plg_OnExit = nullptr;
        press({});
    }

    // Starts a scene as the driver does: its speed, the clock at its start.
    static void start(const ShowScene& row)
    {
        plg_Freq = row.speed;
        plg_Time = (double)show_Clock;
    }
    // Presents one frame at `seconds` of scene time with `keys` pulsed, as
    // the driver's Plug(256, 256); returns the frame's pixels.
    static std::vector<uint8_t> frame(const ShowScene& row, double seconds, const std::vector<int>& keys = {})
    {
        show_Clock = (clock_t)(plg_Time + seconds * 1000 / row.speed + 0.5);
        press(keys);
        plg_Outputs[row.key]->Plug(256, 256);
        press({});
        Gfx* img = probes[row.key]->last;
        return std::vector<uint8_t>(img->pixels, img->pixels + img->w * img->h);
    }
    static const ShowScene& row(int key)
    {
        for (const ShowScene& r : show_Scenes)
            if (r.key == key) return r;
        throw std::runtime_error("no scene");
    }
    template <class T>
    static T* plugin(int key, const char* label)
    {
        return (T*)plg_Scripts[key]->plg_Get(label);
    }
};

static double changed_Share(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    size_t n = 0;
    for (size_t i = 0; i < a.size(); i++) n += a[i] != b[i];
    return (double)n / a.size();
}

// Frames come 25 a second, as the feedback scenes need to build their
// trails; the pictures are checked at a few of them.
TEST_F(VendrilukShow, EverySceneMovesAndIsNotFlat)
{
    for (const ShowScene& r : show_Scenes) {
        SCOPED_TRACE(r.file);
        start(r);
        std::vector<uint8_t> before;
        int at = 0;
        for (int checked : {30, 52, 80, 115, 160}) {   // frames: 1.2 s, 2.08 s, 3.2 s, 4.6 s and 6.4 s
            std::vector<uint8_t> px;
            while (at < checked) px = frame(r, ++at * 0.04);
            ASSERT_EQ(px.size(), 320u * 240u);
            std::set<int> levels(px.begin(), px.end());
            auto [lo, hi] = std::minmax_element(px.begin(), px.end());
            EXPECT_GE(levels.size(), 12u) << "frame " << at;
            EXPECT_GE(*hi - *lo, 100) << "frame " << at;
            if (!before.empty()) {
                EXPECT_GT(changed_Share(before, px), 0.03) << "frame " << at;
            }
            before = px;
        }
    }
}

// Scene '5': N and P step through four looks, A and Z set the pace; Space
// brings back the first look at the start pace.
TEST_F(VendrilukShow, SceneFiveIsSteeredAndRestartedBySpace)
{
    const ShowScene& r = row('5');
    start(r);
    Fork* look = plugin<Fork>('5', "look");
    Key* pace = plugin<Key>('5', "pace");
    std::vector<uint8_t> first = frame(r, 1.0);
    struct Step {
        std::vector<int> keys;
        int look;
        float pace;
    } steps[] = {
        {{'A'}, 0, 1.5f}, {{'N'}, 1, 1.5f}, {{'A'}, 1, 2.0f}, {{'N'}, 2, 2.0f}, {{'N'}, 3, 2.0f},
        {{'N'}, 0, 2.0f}, {{'P'}, 3, 2.0f}, {{'Z'}, 3, 1.5f},
        {{' '}, 0, 1.0f},
    };
    int n = 0;
    std::set<std::vector<uint8_t>> looks;
    for (const Step& s : steps) {
        looks.insert(frame(r, 1.0, s.keys));
        EXPECT_EQ(look->sw.current, s.look) << "step " << n;
        EXPECT_FLOAT_EQ(pace->value, s.pace) << "step " << n;
        n++;
    }
    EXPECT_GE(looks.size(), 5u) << "each look, and each pace, shows otherwise";
    EXPECT_EQ(frame(r, 1.0), first) << "after Space the scene is as it began";
}

// Scene '0': A and Z make the blocks bigger and smaller, Q, W and E choose
// the flow; Space restarts both.
TEST_F(VendrilukShow, SceneZeroIsSteeredAndRestartedBySpace)
{
    const ShowScene& r = row('0');
    start(r);
    Key* blocks = plugin<Key>('0', "blocks");
    Selector* pace = plugin<Selector>('0', "pace");
    std::vector<uint8_t> first = frame(r, 2.0);
    EXPECT_FLOAT_EQ(blocks->value, 8);
    std::vector<uint8_t> bigger = frame(r, 2.0, {'A'});
    EXPECT_FLOAT_EQ(blocks->value, 10);
    EXPECT_NE(bigger, first);
    frame(r, 2.0, {'W'});
    EXPECT_EQ(pace->sw.current, 1);
    EXPECT_NE(frame(r, 2.0), bigger) << "the flow at 40 rows a second has moved the picture";
    frame(r, 2.0, {'Z'});
    frame(r, 2.0, {'Z'});
    EXPECT_FLOAT_EQ(blocks->value, 6);
    frame(r, 2.0, {' '});
    EXPECT_EQ(pace->sw.current, 0);
    EXPECT_FLOAT_EQ(blocks->value, 8);
    EXPECT_EQ(frame(r, 2.0), first);
}

// Scene '9': L turns the lens into a negative and back; Space makes it
// plain again.
TEST_F(VendrilukShow, SceneNineLensAnswersL)
{
    const ShowScene& r = row('9');
    start(r);
    Fork* glass = plugin<Fork>('9', "glass");
    std::vector<uint8_t> plain = frame(r, 3.0);
    std::vector<uint8_t> negative = frame(r, 3.0, {'L'});
    EXPECT_EQ(glass->sw.current, 1);
    EXPECT_GT(changed_Share(plain, negative), 0.02) << "the 96 x 96 lens changes";
    EXPECT_LT(changed_Share(plain, negative), 96.0 * 96 / (320 * 240) + 0.001) << "only the lens changes";
    frame(r, 3.0, {' '});
    EXPECT_EQ(glass->sw.current, 0);
    EXPECT_EQ(frame(r, 3.0), plain);
}

// Scene '8' turns its mirror every four seconds on a twelve-second cycle
// (thresholds 0, 4 and 8 on the scene time modulo 12); Space leaves it be.
TEST_F(VendrilukShow, SceneEightMirrorsInTurns)
{
    const ShowScene& r = row('8');
    start(r);
    Fork* sea = plugin<Fork>('8', "sea");
    const struct {
        double t;
        std::vector<int> keys;
        int mirror;
    } steps[] = {{1, {}, 0}, {5, {}, 1}, {7.9, {' '}, 1}, {9, {}, 2}, {13, {}, 0}, {16.5, {}, 1}};
    for (const auto& s : steps) {
        frame(r, s.t, s.keys);
        EXPECT_EQ(sea->sw.current, s.mirror) << "at " << s.t << " s";
    }
}
