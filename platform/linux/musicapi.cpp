// Music glue over the sound kit: init, play, song position, beat table,
// done. Every kit call whose failure matters ends the program through
// MIDASerror. MUSIC_done undoes only what was started and forgets it, so a
// second call, or one before MUSIC_init, does nothing.
#include "musicapi.h"

#include <cstdio>
#include <cstdlib>

#include "midas.h"

static MIDASmodule module;
static MIDASmodulePlayHandle playHandle;
static int kitOpen;

void MIDASerror()
{
    printf(" MIDAS error: %s\n", MIDASgetErrorMessage(MIDASgetLastError()));
    fflush(stdout);
    MIDASstopBackgroundPlay();
    MIDASclose();
    exit(1);
}

int MUSIC_init(const char* file)
{
    MIDASstartup();
    if (!MIDASinit()) MIDASerror();
    MIDASstartBackgroundPlay(0);
    kitOpen = 1;
    if (file && !(module = MIDASloadModule(file))) MIDASerror();
    return 1;
}

int MUSIC_play()
{
    if (!module) return 1;
    if (!(playHandle = MIDASplayModule(module, 0))) MIDASerror();
    MIDASsetMusicVolume(playHandle, 64);
    MIDASsetAmplification(100);
    return 1;
}

static MIDASplayStatus play_Status()
{
    MIDASplayStatus status;
    if (!MIDASgetPlayStatus(playHandle, &status)) MIDASerror();
    return status;
}

int MUSIC_getPosition()
{
    return (int)play_Status().position;
}

int MUSIC_beat(int position, int row)
{
    static const int beats[] = {7, 8, 19, 20, 39, 40, 55, 56};
    int table[64] = {};
    for (int r : beats) table[r] = 1;
    if (position < 4 || position > 27) return 0;
    int clear_from = 64, clear_to = 63;
    switch (position) {
    case 8: case 18: case 21: clear_from = 5, clear_to = 19; break;
    case 9: case 19: clear_from = 5, clear_to = 63; break;
    case 13: case 23: case 27: clear_from = 25, clear_to = 63; break;
    case 17: clear_from = 37, clear_to = 55; break;
    }
    for (int r = clear_from; r <= clear_to; r++) table[r] = 0;
    return row >= 0 && row < 64 ? table[row] : 0;
}

int MUSIC_sync()
{
    MIDASplayStatus status = play_Status();
    return MUSIC_beat((int)status.position, (int)status.row);
}

int MUSIC_done()
{
    if (!kitOpen) return 1;
    if (module) {
        if (playHandle && !MIDASstopModule(playHandle)) MIDASerror();
        if (!MIDASfreeModule(module)) MIDASerror();
    }
    MIDASstopBackgroundPlay();
    if (!MIDASclose()) MIDASerror();
    module = nullptr;
    playHandle = 0;
    kitOpen = 0;
    return 1;
}
