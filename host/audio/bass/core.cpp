// The library's set-up entry points: BASS_Init, BASS_Start, BASS_Free and
// BASS_ErrorGetCode. The output is closed when the program exits (or the
// library is unloaded) with it still open, so the mixer thread never runs
// while the process is being torn down.
#include <cstdlib>

#include "bass.h"
#include "channels.h"

int bass_initialized;
static int last_error;

int bass_Fail(int code)
{
    last_error = code;
    return 0;
}

void bass_Succeed()
{
    last_error = BASS_OK;
}

static void close_AtExit()
{
    if (bass_initialized) BASS_Free();
}

int BASS_Init(int device, unsigned, unsigned, void*)
{
    static int atexit_done;
    if (bass_initialized) return bass_Fail(BASS_ERR_ALREADY);
    if (device != -1) return bass_Fail(BASS_ERR_DEVICE);
    if (!mix_Open()) return bass_Fail(BASS_ERR_OUTPUT);
    if (!atexit_done) atexit_done = atexit(close_AtExit) == 0;
    mix_SetGain(100);
    bass_initialized = 1;
    bass_Succeed();
    return 1;
}

int BASS_Start(void)
{
    if (!bass_initialized) return bass_Fail(BASS_ERR_INIT);
    mix_Run(1);
    bass_Succeed();
    return 1;
}

int BASS_Free(void)
{
    if (!bass_initialized) return bass_Fail(BASS_ERR_INIT);
    bass_FreeChannels();
    mix_Close();
    bass_initialized = 0;
    bass_Succeed();
    return 1;
}

int BASS_ErrorGetCode(void)
{
    return last_error;
}
