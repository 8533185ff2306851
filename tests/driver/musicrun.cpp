// Test driver for the music glue: loads a module like the show driver does,
// optionally compiles a section of ./ralvento.plg before playing (as the
// show's start-up does), then plays the module and prints what it sees.
//
//   musicrun MODULE [SECTION]
//
// Each time the song position or row changes it prints "P R S" (position,
// row, MUSIC_sync), taken only when the position and row read before and
// after MUSIC_sync agree. Once the song has ended it watches for half a
// second more, prints "end P R", calls MUSIC_done twice and prints "done".
#include <chrono>
#include <cstdio>
#include <thread>

#include "midas.h"
#include "morvek.h"
#include "musicapi.h"

static MIDASplayStatus status_Of(MIDASmodulePlayHandle h)
{
    MIDASplayStatus s;
    if (!MIDASgetPlayStatus(h, &s)) MIDASerror();
    return s;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: musicrun MODULE [SECTION]\n");
        return 2;
    }
    MUSIC_init(argv[1]);
    if (argc > 2) {
        Script* s = Load_Script(argv[2], nullptr);
        if (s) s->set_Master(s);
        if (s) s->plg_Get("output");
    }
    MUSIC_play();
    const MIDASmodulePlayHandle handle = 1;   // the kit's first play handle
    auto start = std::chrono::steady_clock::now();
    auto ended_at = start;
    int last_pos = -1, last_row = -1, ended = 0;
    for (;;) {
        MIDASplayStatus a = status_Of(handle);
        int sync = MUSIC_sync();
        MIDASplayStatus b = status_Of(handle);
        auto now = std::chrono::steady_clock::now();
        if (a.position == b.position && a.row == b.row && ((int)a.position != last_pos || (int)a.row != last_row)) {
            last_pos = a.position;
            last_row = a.row;
            printf("%u %u %d\n", a.position, a.row, sync);
        }
        if (b.songEnded && !ended) {
            ended = 1;
            ended_at = now;
        }
        if (ended && now - ended_at > std::chrono::milliseconds(500)) break;
        if (now - start > std::chrono::seconds(60)) break;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    printf("end %d %u\n", MUSIC_getPosition(), status_Of(handle).row);
    printf("seconds %.2f\n", std::chrono::duration<double>(ended_at - start).count());
    MUSIC_done();
    MUSIC_done();
    printf("done\n");
    return 0;
}
