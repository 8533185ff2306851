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
