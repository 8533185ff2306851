// MP3 player over libmpg123 in feed mode: the file is handed to the decoder
// whole, so the mixer thread decodes from memory and never waits on a disk.
// The stream's frames are played at the mixer's rate by holding each frame
// for as long as it lasts (no filtering; the show's stream already has the
// mixer's rate). Gapless decoding drops the encoder's delay and padding, so
// the decoded length is the length of the sound that was encoded.
#include "mp3.h"

#include <mpg123.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

#include "mixer.h"

enum { PCM_FRAMES = 1152 };   // one MPEG-1 layer III frame

struct Mp3Stream {
    mpg123_handle* mh;
    int rate;
    int16_t pcm[PCM_FRAMES * 2];   // decoded and not yet played
    int pcm_frames;
    int pcm_next;
    int16_t current[2];            // the frame being held
    long phase;                    // in MIX_RATE units of a stream frame
    int ended;
    uint32_t played;               // stream frames taken, mixer thread only
    std::atomic<uint32_t> position;
};

static mpg123_handle* new_Decoder()
{
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    mpg123_handle* mh = mpg123_new(nullptr, nullptr);
    if (!mh) return nullptr;
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_FORCE_STEREO | MPG123_QUIET, 0);
    mpg123_format_none(mh);
    const long* rates;
    size_t count;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; i++) mpg123_format(mh, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
    return mh;
}

Mp3Stream* mp3_Load(const void* data, long size, int* error)
{
    Mp3Stream* s = new (std::nothrow) Mp3Stream();
    mpg123_handle* mh = s ? new_Decoder() : nullptr;
    if (!mh || mpg123_open_feed(mh) != MPG123_OK) {
        if (mh) mpg123_delete(mh);
        delete s;
        *error = MP3_MEMORY;
        return nullptr;
    }
    long rate = 0;
    int channels, encoding;
    int r = size > 0 ? mpg123_feed(mh, (const unsigned char*)data, (size_t)size) : MPG123_ERR;
    if (r == MPG123_OK) r = mpg123_getformat(mh, &rate, &channels, &encoding);
    if (r != MPG123_OK || rate < 1) {
        mpg123_delete(mh);
        delete s;
        *error = MP3_FORMAT;
        return nullptr;
    }
    s->mh = mh;
    s->rate = (int)rate;
    *error = MP3_OK;
    return s;
}

// The next decoded frame into s->current; 0 at the end of the stream. A
// frame that fails to decode ends the stream where it stands.
static int next_Frame(Mp3Stream* s)
{
    if (s->pcm_next == s->pcm_frames) {
        size_t done = 0;
        int r = mpg123_read(s->mh, s->pcm, sizeof s->pcm, &done);
        while (r == MPG123_NEW_FORMAT && done == 0) {
            long rate;
            int channels, encoding;
            if (mpg123_getformat(s->mh, &rate, &channels, &encoding) == MPG123_OK && rate > 0) s->rate = (int)rate;
            r = mpg123_read(s->mh, s->pcm, sizeof s->pcm, &done);
        }
        s->pcm_frames = (int)(done / 4);
        s->pcm_next = 0;
        if (s->pcm_frames == 0) return 0;
    }
    s->current[0] = s->pcm[s->pcm_next * 2];
    s->current[1] = s->pcm[s->pcm_next * 2 + 1];
    s->pcm_next++;
    return 1;
}

void mp3_Render(void* source, int16_t* out, int frames)
{
    Mp3Stream* s = (Mp3Stream*)source;
    for (int i = 0; i < frames; i++) {
        s->phase += s->rate;
        while (!s->ended && s->phase >= MIX_RATE) {
            s->phase -= MIX_RATE;
            if (next_Frame(s)) s->played++;
            else s->ended = 1;
        }
        if (s->ended) {
            memset(out + i * 2, 0, sizeof(int16_t) * 2 * (frames - i));
            break;
        }
        out[i * 2] = s->current[0];
        out[i * 2 + 1] = s->current[1];
    }
    s->position.store(s->played * 4, std::memory_order_release);
}

uint32_t mp3_Position(const Mp3Stream* s)
{
    return s->position.load(std::memory_order_acquire);
}

void mp3_Free(Mp3Stream* s)
{
    if (!s) return;
    mpg123_delete(s->mh);
    delete s;
}
