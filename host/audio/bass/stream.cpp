// MP3 streams as channels: BASS_StreamCreateFile and BASS_StreamPlay over
// the libmpg123 player. A stream's position is the number of bytes of
// decoded PCM (16-bit stereo at the stream's rate) that the output has
// played; it stays at the end once the stream has ended.
#include "bass.h"
#include "channels.h"
#include "mp3.h"

// A stream plays on from where it stands; it starts at its beginning.
static int stream_Start(void*)
{
    return 1;
}

static void stream_Stop(void*)
{
}

static unsigned stream_Position(const void* s)
{
    return mp3_Position((const Mp3Stream*)s);
}

static void stream_Release(void* s)
{
    mp3_Free((Mp3Stream*)s);
}

unsigned BASS_StreamCreateFile(int mem, const char* file, unsigned offset, unsigned length, unsigned)
{
    if (!bass_initialized) return bass_Fail(BASS_ERR_INIT);
    if (mem != 0 || offset != 0 || length != 0) return bass_Fail(BASS_ERR_PARAM);
    std::vector<unsigned char> data;
    int code = bass_ReadFile(file, data);
    if (code != BASS_OK) return bass_Fail(code);
    int mp3_error;
    Mp3Stream* s = mp3_Load(data.data(), (long)data.size(), &mp3_error);
    if (!s) return bass_Fail(mp3_error == MP3_FORMAT ? BASS_ERR_FORMAT : BASS_ERR_MEMORY);
    unsigned handle = bass_AddChannel({s, mp3_Render, stream_Start, stream_Stop, stream_Position, stream_Release, 0});
    if (!handle) {
        mp3_Free(s);
        return 0;
    }
    bass_Succeed();
    return handle;
}

int BASS_StreamPlay(unsigned handle, int flush, unsigned)
{
    if (flush != 0) return bass_Fail(BASS_ERR_PARAM);
    BassChannel* c = bass_Channel(handle);
    if (c && c->render != mp3_Render) return bass_Fail(BASS_ERR_HANDLE);
    return bass_Play(handle);
}
