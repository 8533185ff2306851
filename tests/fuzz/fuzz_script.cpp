// Fuzz target: a script file of arbitrary text. Every section of the show
// is compiled as the driver does it, its "output" built, and the image the
// output's Screen would present pulled for a few frames at a small size.
// The engine's fatal exits return here through plg_ExitHook.
//
// The text goes into an in-memory file (memfd) that a link named
// "ralvento.plg" in a directory made once at start points to, so the
// loader's own opening and reading code runs without a disk write per input.
// The target changes into that directory, so corpus directories must be
// given to it as absolute paths (run.sh does).
// The engine refuses images past 16M pixels and frames asking for more than
// 64 such images; at those sizes one frame takes seconds or minutes under
// the fuzzer's instrumentation. So here images keep to 1M pixels
// (gfx_MaxPixels) and a frame to 512K (plg_MaxFramePixels), and a path to
// 65536 points (gfx_MaxSplinePoints, 2^24 in the engine): the fuzzer spends
// its time on the scripts' logic, not on pixels and points, and no input
// runs into the timeout merely by asking for large windows or long paths.
// Other blocks larger than 64 MiB are refused by the allocator (the engine
// then takes its "out of memory" exit), so no script exhausts the machine.
#include <sys/mman.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fatal.h"
#include "gfx.h"
#include "morvek.h"
#include "screen.h"
#include "spline.h"

extern "C" const char* __asan_default_options()
{
    // A fatal exit leaves the plug-ins being built unreachable (they cannot
    // be deleted half-built), so leaks are expected and not reported.
    return "allocator_may_return_null=1:max_allocation_size_mb=64:detect_leaks=0";
}

// Options added to the command line, so every run of the target has them:
// - libFuzzer runs an input again, looking for leaks, whenever it allocated
//   more than it freed. After a fatal exit that is nearly every input, and
//   the leak report is off (above), so the second run only cost time.
// - Inputs differ in cost by a factor of a hundred (a feedback cycle that
//   pulls a full texture at every level of the request depth, against a
//   script that stops at its first line); the fuzzer spends less of its
//   time mutating the slow ones.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static std::vector<char*> args(*argv, *argv + *argc);
    static char no_leak_runs[] = "-detect_leaks=0";
    static char favour_fast[] = "-entropic_scale_per_exec_time=1";
    args.push_back(no_leak_runs);
    args.push_back(favour_fast);
    args.push_back(nullptr);
    *argc = (int)args.size() - 1;
    *argv = args.data();
    return 0;
}

static const char* const kSections[] = {"morvek.plg", "intro.plg",   "komin3d.plg", "schody.plg",
                                        "valec3d.plg", "hodiny.plg", "zena.plg",    "end.plg"};
static const int kFrames = 3;

static std::jmp_buf fatal_Return;
static int script_fd = -1;

static void return_ToFuzzer(int)
{
    std::longjmp(fatal_Return, 1);
}

static void setup()
{
    // A Screen inside a graph opens the console when it presents; without a
    // display the console library would end the process. SDL's dummy
    // driver gives it a console that shows nothing.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    gfx_MaxPixels = 1L << 20;
    plg_MaxFramePixels = 1LL << 19;
    gfx_MaxSplinePoints = 1 << 16;
    char dir[] = "/tmp/fuzz-script-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) abort();
    script_fd = memfd_create("ralvento.plg", 0);
    std::string target = "/proc/self/fd/" + std::to_string(script_fd);
    if (script_fd < 0 || symlink(target.c_str(), "ralvento.plg") != 0) abort();
    if (!freopen("/dev/null", "w", stdout)) abort();
    plg_ExitHook = return_ToFuzzer;
}

// Deletes a section. After a fatal exit during building, its plug-in chains
// may hold an object whose constructor never finished; those are left.
static void drop(Script* s, bool built)
{
    if (!built)
        for (Script* n = s; n; n = n->prev) n->plugin = nullptr;
    delete s;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (script_fd < 0) setup();
    if (ftruncate(script_fd, 0) != 0 || pwrite(script_fd, data, size, 0) != (ssize_t)size) return 0;
    for (const char* name : kSections) {
        static Script* volatile section;
        static volatile bool built;
        section = nullptr;
        built = false;
        if (setjmp(fatal_Return) == 0) {
            section = Load_Script(name, nullptr);
            if (!section) continue;
            section->set_Master(section);
            PlugIn* out = section->plg_Get("output");
            built = true;
            Screen* screen = dynamic_cast<Screen*>(out);
            for (int i = 0; i < kFrames; i++) plg_Stream(screen ? screen->in : out, 16, 12);
        }
        if (section) drop(section, built);
    }
    return 0;
}
