// The sound kit over the shared mixer and the libxmp tracker player. Modules
// are read whole into memory before libxmp parses them, so a missing file, a
// short read and a damaged module give errors of their own. The kit closes
// its output when the program exits with it still open, so the mixer thread
// never runs while the process is being torn down.
#include "midas.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "mixer.h"
#include "tracker.h"

// These codes index `messages` and are what MIDASgetLastError returns; errCount sizes the table.
enum {
    errOK,
    errNotInitialized,
    errAlreadyInitialized,
    errOutput,
    errFileOpen,
    errFileRead,
    errFileTooLarge,
    errFormat,
    errDamaged,
    errMemory,
    errPlayer,
    errBadModule,
    errBadHandle,
    errPlaying,
    errTooManyPlaying,
    errLoopUnsupported,
    errCount
};

// The entries must stay in the same order as the enum above.
static const char* const messages[errCount] = {
    "OK",
    "Sound kit not initialized",
    "Sound kit already initialized",
    "Unable to open the sound output",
    "Unable to open the module file",
    "Unable to read the module file",
    "Module file too large",
    "Unknown module format",
    "Module file truncated or damaged",
    "Out of memory",
    "Unable to start playback",
    "Invalid module",
    "Invalid play handle",
    "Module is still playing",
    "Too many modules playing",
    "Looped playback is not supported",
};

// 64L << 20 is 67108864 bytes; larger files are refused before any memory is allocated.
constexpr long MAX_MODULE_BYTES = 64L << 20;
constexpr int MAX_PLAYING = 8;

struct MidasModule {
    Tracker* tracker;
    int playing;   // play handle, 0 while not playing
};

static int initialized;
static int lastError;
static std::vector<MidasModule*> modules;
// Slot i holds the module playing under handle i + 1, so a handle runs from 1 to MAX_PLAYING and 0
// never names a playback.
static MidasModule* playing[MAX_PLAYING];   // by play handle - 1

// Both failure helpers record the code for MIDASgetLastError; this one returns 0 for the int and
// handle results.
static int fail(int code)
{
    lastError = code;
    return 0;
}

static MIDASmodule fail_Load(int code)
{
    lastError = code;
    return nullptr;
}

static void close_AtExit()
{
    // The output is closed only while the kit is still open, so an exit after MIDASclose does
    // nothing here.
    if (initialized) mix_Close();
}

// A linear search of the loaded modules, so a pointer that was freed or never loaded is rejected
// without being dereferenced.
static int known(MidasModule* m)
{
    for (MidasModule* k : modules)
        if (k == m) return 1;
    return 0;
}

static MidasModule* by_Handle(MIDASmodulePlayHandle h)
{
    // Handle 3 reads playing[2]; handle 0 or one above MAX_PLAYING gives null.
    return h >= 1 && h <= MAX_PLAYING ? playing[h - 1] : nullptr;
}

int MIDASstartup()
{
    // While the kit is open, the last error is kept.
    if (!initialized) lastError = errOK;
    return 1;
}

int MIDASinit()
{
    static int atexit_done;
    if (initialized) return fail(errAlreadyInitialized);
    if (!mix_Open()) return fail(errOutput);
    // The exit handler is registered once across init and close cycles; if atexit fails, the next
    // init tries again.
    if (!atexit_done) atexit_done = atexit(close_AtExit) == 0;
    // Each init resets amplification to 100 percent.
    mix_SetGain(100);
    initialized = 1;
    return 1;
}

int MIDASstartBackgroundPlay(int)
{
    if (!initialized) return fail(errNotInitialized);
    mix_Run(1);
    return 1;
}

int MIDASstopBackgroundPlay()
{
    if (!initialized) return fail(errNotInitialized);
    mix_Run(0);
    return 1;
}

// The whole file, or an error code.
static int read_File(const char* name, std::vector<unsigned char>& data)
{
    FILE* f = fopen(name, "rb");
    if (!f) return errFileOpen;
    struct stat st;
    int code = errOK;
    // A directory or other non-regular file counts as unopenable; an empty file reads as zero
    // bytes and succeeds.
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) code = errFileOpen;
    else if (st.st_size > MAX_MODULE_BYTES) code = errFileTooLarge;
    else {
        data.resize(st.st_size);
        if (fread(data.data(), 1, data.size(), f) != data.size()) code = errFileRead;
    }
    fclose(f);
    return code;
}

MIDASmodule MIDASloadModule(const char* fileName)
{
    if (!initialized) return fail_Load(errNotInitialized);
    std::vector<unsigned char> data;
    int code = read_File(fileName, data);
    if (code != errOK) return fail_Load(code);
    int trk_error;
    Tracker* t = trk_Load(data.data(), (long)data.size(), &trk_error);
    if (!t) {
        // This table is indexed by the TRK_ code, in the same enum order.
        static const int codes[] = {errOK, errFormat, errDamaged, errMemory, errPlayer};
        return fail_Load(codes[trk_error]);
    }
    MidasModule* m = new MidasModule{t, 0};
    // The module is listed so that later calls can validate it through known().
    modules.push_back(m);
    return m;
}

int MIDASfreeModule(MIDASmodule module)
{
    if (!initialized) return fail(errNotInitialized);
    if (!known(module)) return fail(errBadModule);
    // A playing module must be stopped first, because the mixer thread may still be rendering its
    // tracker.
    if (module->playing) return fail(errPlaying);
    for (size_t i = 0; i < modules.size(); i++)
        if (modules[i] == module) modules.erase(modules.begin() + i);
    trk_Free(module->tracker);
    delete module;
    return 1;
}

MIDASmodulePlayHandle MIDASplayModule(MIDASmodule module, int loopSong)
{
    if (!initialized) return fail(errNotInitialized);
    if (!known(module)) return fail(errBadModule);
    // Looping is refused before any state changes.
    if (loopSong) return fail(errLoopUnsupported);
    if (module->playing) return fail(errPlaying);
    int slot = 0;
    while (slot < MAX_PLAYING && playing[slot]) slot++;
    if (slot == MAX_PLAYING) return fail(errTooManyPlaying);
    // trk_Start rewinds the song to its first order.
    if (trk_Start(module->tracker, MIX_RATE) != TRK_OK) return fail(errPlayer);
    // The mixer's own slots can run out even when a handle slot is free; stopping the tracker
    // undoes trk_Start.
    if (!mix_Add(trk_Render, module->tracker)) {
        trk_Stop(module->tracker);
        return fail(errTooManyPlaying);
    }
    // The handle is recorded only after both the player and the mixer have accepted the module.
    playing[slot] = module;
    module->playing = slot + 1;
    return slot + 1;
}

int MIDASstopModule(MIDASmodulePlayHandle handle)
{
    if (!initialized) return fail(errNotInitialized);
    MidasModule* m = by_Handle(handle);
    if (!m) return fail(errBadHandle);
    // Once mix_Remove returns, the mixer thread no longer renders this tracker, so stopping it
    // next cannot race a render.
    mix_Remove(m->tracker);
    trk_Stop(m->tracker);
    playing[handle - 1] = nullptr;
    m->playing = 0;
    return 1;
}

int MIDASsetMusicVolume(MIDASmodulePlayHandle handle, unsigned volume)
{
    if (!initialized) return fail(errNotInitialized);
    MidasModule* m = by_Handle(handle);
    if (!m) return fail(errBadHandle);
    // Volume is clamped to the tracker's range; a value of 100 becomes 64.
    trk_SetVolume(m->tracker, volume > 64 ? 64 : (int)volume);
    return 1;
}

int MIDASsetAmplification(unsigned amplification)
{
    if (!initialized) return fail(errNotInitialized);
    // A value of 2000 is clamped to 1000, which is ten times the unchanged level.
    mix_SetGain(amplification > 1000 ? 1000 : (int)amplification);
    return 1;
}

int MIDASgetPlayStatus(MIDASmodulePlayHandle handle, MIDASplayStatus* status)
{
    if (!initialized) return fail(errNotInitialized);
    MidasModule* m = by_Handle(handle);
    if (!m) return fail(errBadHandle);
    TrackerStatus s = trk_Status(m->tracker);
    status->position = s.position;
    status->pattern = s.pattern;
    status->row = s.row;
    status->songEnded = s.ended;
    return 1;
}

int MIDASclose()
{
    if (!initialized) return fail(errNotInitialized);
    // Every playback is stopped first, because MIDASfreeModule refuses a playing module and the
    // loop below relies on each free succeeding.
    for (int h = 1; h <= MAX_PLAYING; h++)
        if (playing[h - 1]) MIDASstopModule(h);
    while (!modules.empty()) MIDASfreeModule(modules.back());
    mix_Close();
    // Clearing the flag after closing makes the exit handler skip a second mix_Close.
    initialized = 0;
    return 1;
}

int MIDASgetLastError()
{
    return lastError;
}

const char* MIDASgetErrorMessage(int errorCode)
{
    // Codes outside the table get a generic message instead of reading past its end.
    return errorCode >= 0 && errorCode < errCount ? messages[errorCode] : "Unknown error";
}
