// Mixer over SDL2 audio: opens the default device, or our silent output
// when no sound card opens (saying so once) or SDL was asked for its own
// silent driver, and sums the attached sources with saturation in its audio
// callback. Sources are added and removed with the output locked, so the
// callback never sees a half-changed table.
#include "mixer.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "silent.h"

constexpr int MIX_SLOTS = 8;
constexpr int MIX_CHUNK = 512;   // frames per device buffer (11.6 ms) and per source call

struct MixSlot {
    MixRender render;
    void* source;
};

static SDL_AudioDeviceID device;
static int silent;   // 1 while the silent output stands in for a device
static int gain = 100;
static MixSlot slots[MIX_SLOTS];
static int16_t scratch[MIX_CHUNK * 2];
static int32_t sum[MIX_CHUNK * 2];

static void mix_Chunk(int16_t* out, int frames)
{
    memset(sum, 0, sizeof(int32_t) * 2 * frames);
    for (MixSlot& s : slots) {
        if (!s.render) continue;
        s.render(s.source, scratch, frames);
        for (int i = 0; i < frames * 2; i++) sum[i] += scratch[i];
    }
    for (int i = 0; i < frames * 2; i++) {
        int32_t v = sum[i] * gain / 100;
        out[i] = (int16_t)(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
    }
}

static void mix_Callback(void*, Uint8* stream, int len)
{
    int16_t* out = (int16_t*)stream;
    int frames = len / 4;
    while (frames > 0) {
        int n = frames < MIX_CHUNK ? frames : MIX_CHUNK;
        mix_Chunk(out, n);
        out += n * 2;
        frames -= n;
    }
}

static SDL_AudioDeviceID open_Device()
{
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = MIX_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = MIX_CHUNK;
    want.callback = mix_Callback;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!id) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return id;
}

static void close_Device()
{
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device = 0;
}

int mix_Open()
{
    if (device || silent) return 1;
    device = open_Device();
    if (!device)
        fprintf(stderr, "audio: no sound device (%s); playing into a silent output\n", SDL_GetError());
    else if (strcmp(SDL_GetCurrentAudioDriver(), "dummy") == 0)
        close_Device();   // SDL's silent driver falls behind the clock on a busy machine
    if (!device) {
        silent_Open(mix_Chunk, MIX_RATE, MIX_CHUNK);
        silent = 1;
    }
    return 1;
}

void mix_Close()
{
    if (device) close_Device();
    if (silent) silent_Close();
    silent = 0;
    memset(slots, 0, sizeof slots);
}

void mix_Run(int running)
{
    if (device) SDL_PauseAudioDevice(device, !running);
    if (silent) silent_Run(running);
}

int mix_Add(MixRender render, void* source)
{
    mix_Lock();
    MixSlot* free_slot = nullptr;
    for (MixSlot& s : slots)
        if (!s.render && !free_slot) free_slot = &s;
    if (free_slot) *free_slot = {render, source};
    mix_Unlock();
    return free_slot != nullptr;
}

void mix_Remove(void* source)
{
    mix_Lock();
    for (MixSlot& s : slots)
        if (s.render && s.source == source) s = {nullptr, nullptr};
    mix_Unlock();
}

void mix_SetGain(int percent)
{
    mix_Lock();
    gain = percent < 0 ? 0 : percent > 1000 ? 1000 : percent;
    mix_Unlock();
}

void mix_Lock()
{
    if (device) SDL_LockAudioDevice(device);
    if (silent) silent_Lock();
}

void mix_Unlock()
{
    if (device) SDL_UnlockAudioDevice(device);
    if (silent) silent_Unlock();
}
