// Test driver for the version 0.9 music glue, in a folder whose "BASS.DLL"
// the glue loads.
//
//   musicrun09 FILE [play]
//
// Sets up the music with FILE (its failures end the program as the glue
// says) and prints "ready". With "play" it starts the stream and prints
// "position P" every 100 ms until the position has stood still at the same
// non-zero value for half a second, then "end P". Frees the music last.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "musicapi.h"

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    setvbuf(stdout, nullptr, _IOLBF, 0);
    MUSIC_init(argv[1]);
    printf("ready\n");
    if (argc > 2 && strcmp(argv[2], "play") == 0) {
        MUSIC_play();
        int last = -1, still = 0;
        for (int i = 0; i < 600 && still < 5; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            int p = MUSIC_getPosition();
            printf("position %d\n", p);
            still = p == last && p != 0 ? still + 1 : 0;
            last = p;
        }
        printf("end %d\n", last);
    }
    MUSIC_done();
    return 0;
}
