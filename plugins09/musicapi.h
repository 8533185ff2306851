// The music glue of version 0.9: the show's MP3 stream through "BASS.DLL",
// loaded at run time. Any failure of MUSIC_init ends the program with its
// message and exit code 0.
#pragma once

int MUSIC_init(const char* file);   // library, output and stream ready; 1
int MUSIC_play();                   // starts the stream; 1
int MUSIC_getPosition();            // bytes of decoded sound played, the whole 32-bit value
int MUSIC_done();                   // frees the library when it was loaded; 1
