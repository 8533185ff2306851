// Tracker module player over libxmp. Rendering goes one tick at a time so
// that the end of the song is seen at the tick where libxmp would wrap to
// the restart position: that tick is not played and the status keeps the
// last order and row. Status is one atomic word, written by the mixer
// thread after each tick and read whole by any other thread.
#include "tracker.h"

#include <xmp.h>

#include <atomic>
#include <cstring>
#include <new>

struct Tracker {
    xmp_context ctx;
    int started;
    const int16_t* pending;   // rest of the current tick's samples
    int pending_frames;
    int ended;
    std::atomic<int> volume;
    std::atomic<uint64_t> status;
};

static uint64_t pack_Status(int position, int pattern, int row, int ended)
{
    return (uint64_t)(position & 0xFFFF) | (uint64_t)(pattern & 0xFFFF) << 16 | (uint64_t)(row & 0xFFFF) << 32 |
           (uint64_t)ended << 48;
}

Tracker* trk_Load(const void* data, long size, int* error)
{
    Tracker* t = new (std::nothrow) Tracker();
    xmp_context ctx = t ? xmp_create_context() : nullptr;
    if (!ctx) {
        delete t;
        *error = TRK_MEMORY;
        return nullptr;
    }
    int r = xmp_load_module_from_memory(ctx, data, size);
    if (r != 0) {
        xmp_free_context(ctx);
        delete t;
        *error = r == -XMP_ERROR_FORMAT ? TRK_FORMAT : TRK_DAMAGED;
        return nullptr;
    }
    t->ctx = ctx;
    t->volume = 64;
    *error = TRK_OK;
    return t;
}

int trk_Start(Tracker* t, int rate)
{
    trk_Stop(t);
    if (xmp_start_player(t->ctx, rate, 0) != 0) return TRK_PLAYER;
    t->started = 1;
    t->pending = nullptr;
    t->pending_frames = 0;
    t->ended = 0;
    xmp_module_info mi;
    xmp_get_module_info(t->ctx, &mi);
    t->status.store(pack_Status(0, mi.mod->xxo[0], 0, 0), std::memory_order_release);
    return TRK_OK;
}

void trk_Stop(Tracker* t)
{
    if (!t->started) return;
    xmp_end_player(t->ctx);
    t->started = 0;
}

// Plays the next tick; at the song's end marks the player ended instead.
static void next_Tick(Tracker* t)
{
    xmp_frame_info fi;
    if (xmp_play_frame(t->ctx) == 0) xmp_get_frame_info(t->ctx, &fi);
    else fi.loop_count = 1;
    if (fi.loop_count > 0) {
        t->ended = 1;
        t->status.store(t->status.load(std::memory_order_relaxed) | (uint64_t)1 << 48, std::memory_order_release);
        return;
    }
    t->pending = (const int16_t*)fi.buffer;
    t->pending_frames = fi.buffer_size / 4;
    t->status.store(pack_Status(fi.pos, fi.pattern, fi.row, 0), std::memory_order_release);
}

void trk_Render(void* source, int16_t* out, int frames)
{
    Tracker* t = (Tracker*)source;
    int volume = t->volume.load(std::memory_order_relaxed);
    while (frames > 0) {
        if (!t->started || t->ended) {
            memset(out, 0, sizeof(int16_t) * 2 * frames);
            return;
        }
        if (t->pending_frames == 0) {
            next_Tick(t);
            continue;
        }
        int n = frames < t->pending_frames ? frames : t->pending_frames;
        for (int i = 0; i < n * 2; i++) out[i] = (int16_t)(t->pending[i] * volume / 64);
        t->pending += n * 2;
        t->pending_frames -= n;
        out += n * 2;
        frames -= n;
    }
}

TrackerStatus trk_Status(const Tracker* t)
{
    uint64_t s = t->status.load(std::memory_order_acquire);
    return {(int)(s & 0xFFFF), (int)(s >> 16 & 0xFFFF), (int)(s >> 32 & 0xFFFF), (int)(s >> 48 & 1)};
}

void trk_SetVolume(Tracker* t, int volume)
{
    t->volume.store(volume < 0 ? 0 : volume > 64 ? 64 : volume, std::memory_order_relaxed);
}

void trk_Free(Tracker* t)
{
    if (!t) return;
    trk_Stop(t);
    xmp_release_module(t->ctx);
    xmp_free_context(t->ctx);
    delete t;
}
