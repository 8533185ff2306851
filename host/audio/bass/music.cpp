// Tracker modules as channels: BASS_MusicLoad and BASS_MusicPlay over the
// libxmp player. A module's position is its order and row.
#include "bass.h"
#include "channels.h"
#include "tracker.h"

static int music_Start(void* t)
{
    // The tracker renders at the mixer's rate, so each rendered frame is one output frame.
    return trk_Start((Tracker*)t, MIX_RATE) == TRK_OK;
}

static void music_Stop(void* t)
{
    trk_Stop((Tracker*)t);
}

static unsigned music_Position(const void* t)
{
    TrackerStatus s = trk_Status((const Tracker*)t);
    // The row goes in the high 16 bits and the order position in the low 16; for example, order 3
    // at row 10 packs to (10 << 16) | 3 = 655363.
    return ((unsigned)s.row & 0xFFFF) << 16 | ((unsigned)s.position & 0xFFFF);
}

static void music_Release(void* t)
{
    trk_Free((Tracker*)t);
}

unsigned BASS_MusicLoad(int mem, const char* file, unsigned offset, unsigned length, unsigned)
{
    if (!bass_initialized) return bass_Fail(BASS_ERR_INIT);
    if (mem != 0 || offset != 0 || length != 0) return bass_Fail(BASS_ERR_PARAM);
    std::vector<unsigned char> data;
    int code = bass_ReadFile(file, data);
    if (code != BASS_OK) return bass_Fail(code);
    int trk_error;
    Tracker* t = trk_Load(data.data(), (long)data.size(), &trk_error);
    if (!t) {
        // This table is indexed by the TRK_ code in its enum order (OK, FORMAT, DAMAGED, MEMORY,
        // PLAYER), so each tracker failure maps to the matching BASS error.
        static const int codes[] = {BASS_OK, BASS_ERR_FORMAT, BASS_ERR_DAMAGED, BASS_ERR_MEMORY, BASS_ERR_START};
        return bass_Fail(codes[trk_error]);
    }
    unsigned handle = bass_AddChannel({t, trk_Render, music_Start, music_Stop, music_Position, music_Release, 0});
    // No channel took ownership of the tracker, so it is freed here before returning 0.
    if (!handle) {
        trk_Free(t);
        return 0;
    }
    bass_Succeed();
    return handle;
}

int BASS_MusicPlay(unsigned handle)
{
    return bass_Play(handle);
}
