// The sound kit that the Linux music glue calls: start the sound output,
// load tracker modules, play them from the mixer thread, read their song
// position, stop and close. Calls return 1 (or a handle) on success and 0
// on failure; MIDASgetLastError and MIDASgetErrorMessage then tell why.
// Playback never loops: a song stops after its last row.
#pragma once

typedef struct MidasModule* MIDASmodule;     // a loaded module; null on failure
typedef unsigned MIDASmodulePlayHandle;      // one playback of a module; 0 on failure

struct MIDASplayStatus {
    unsigned position;   // index in the song's order list
    unsigned pattern;
    unsigned row;
    int songEnded;       // 1 once the last row has played
};

int MIDASstartup();                                    // resets the kit's settings
int MIDASinit();                                       // opens the sound output
int MIDASstartBackgroundPlay(int pollRate);            // the mixer thread starts; the rate is its own
int MIDASstopBackgroundPlay();
MIDASmodule MIDASloadModule(const char* fileName);
int MIDASfreeModule(MIDASmodule module);
MIDASmodulePlayHandle MIDASplayModule(MIDASmodule module, int loopSong);   // loopSong must be 0
int MIDASstopModule(MIDASmodulePlayHandle handle);
int MIDASsetMusicVolume(MIDASmodulePlayHandle handle, unsigned volume);  // 0..64
int MIDASsetAmplification(unsigned amplification);                      // percent, 100 = unchanged
int MIDASgetPlayStatus(MIDASmodulePlayHandle handle, MIDASplayStatus* status);
int MIDASclose();                                      // stops and frees everything, closes the output
int MIDASgetLastError();
const char* MIDASgetErrorMessage(int errorCode);
