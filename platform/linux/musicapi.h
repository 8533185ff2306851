// Music glue: the show's tracker module, its song position and beat rows.
#pragma once

int MUSIC_init(const char* file);   // starts the sound output and loads the module
int MUSIC_play();                   // starts playback, not looped
int MUSIC_getPosition();            // song order position
int MUSIC_sync();                   // 1 on a beat row of the current position
int MUSIC_done();                   // stops and frees what was started; again: nothing

// The beat table: 1 when `row` is a beat row at song position `position`.
int MUSIC_beat(int position, int row);

// The sound kit's error exit: " MIDAS error: <message>", close, exit code 1.
[[noreturn]] void MIDASerror();
