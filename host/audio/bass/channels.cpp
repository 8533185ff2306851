// The channel table and BASS_ChannelGetPosition. Handles are slot numbers
// from 1, so 0 is never a handle.
#include "channels.h"

#include "bass.h"

// Keeps up to sixteen channel slots; a handle is the slot index plus one, and `used` marks the
// slots that hold a channel. bass_Play starts a channel's source and hands its render function to
// the mixer, stopping the source again if the mixer refuses it. bass_FreeChannels undoes this for
// every used slot: it removes the source from the mixer, stops it, then releases it.
constexpr unsigned MAX_CHANNELS = 16;

static BassChannel channels[MAX_CHANNELS];
static bool used[MAX_CHANNELS];

unsigned bass_AddChannel(const BassChannel& c)
{
    for (unsigned i = 0; i < MAX_CHANNELS; i++)
        if (!used[i]) {
            channels[i] = c;
            // The stored copy is marked not playing, whatever the caller passed, so the first
            // bass_Play starts it.
            channels[i].playing = 0;
            used[i] = true;
            return i + 1;
        }
    return bass_Fail(BASS_ERR_FULL);
}

BassChannel* bass_Channel(unsigned handle)
{
    // Handle 0 and handles past the table fail the range test; with 16 slots, handle 17 returns
    // null.
    return handle >= 1 && handle <= MAX_CHANNELS && used[handle - 1] ? &channels[handle - 1] : nullptr;
}

int bass_Play(unsigned handle)
{
    if (!bass_initialized) return bass_Fail(BASS_ERR_INIT);
    BassChannel* c = bass_Channel(handle);
    if (!c) return bass_Fail(BASS_ERR_HANDLE);
    // A channel that already plays is left as it is, so a second play call succeeds without
    // restarting it.
    if (!c->playing) {
        if (!c->start(c->source)) return bass_Fail(BASS_ERR_START);
        if (!mix_Add(c->render, c->source)) {
            c->stop(c->source);
            return bass_Fail(BASS_ERR_FULL);
        }
        c->playing = 1;
    }
    bass_Succeed();
    return 1;
}

void bass_FreeChannels()
{
    for (unsigned i = 0; i < MAX_CHANNELS; i++) {
        if (!used[i]) continue;
        BassChannel& c = channels[i];
        if (c.playing) {
            // The source leaves the mixer before it is stopped, the reverse of the order in
            // bass_Play.
            mix_Remove(c.source);
            c.stop(c.source);
        }
        c.release(c.source);
        used[i] = false;
    }
}

unsigned BASS_ChannelGetPosition(unsigned handle)
{
    // The comma discards bass_Fail's 0, so a failure returns the all-ones position while the error
    // code is still recorded.
    if (!bass_initialized) return bass_Fail(BASS_ERR_INIT), 0xFFFFFFFFu;
    BassChannel* c = bass_Channel(handle);
    if (!c) return bass_Fail(BASS_ERR_HANDLE), 0xFFFFFFFFu;
    bass_Succeed();
    return c->position(c->source);
}
