// Test driver for the Win32 music glue: MUSIC_init on FILE (default
// "ralvento.xm"), then prints "position P sync S", plays when asked
// ("w32musicrun FILE play") and ends with MUSIC_done and "done".
#include <cstdio>
#include <cstring>

#include "musicapi.h"

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    MUSIC_init(argc > 1 ? argv[1] : "ralvento.xm");
    if (argc > 2 && strcmp(argv[2], "play") == 0) MUSIC_play();
    int position = MUSIC_getPosition();
    int sync = MUSIC_sync();
    printf("position %d sync %d\n", position, sync);
    MUSIC_done();
    printf("done\n");
    return 0;
}
