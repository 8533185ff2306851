/*
 * Display and music glue for running the show driver in-process. Each glue call is logged into the
 * shared `fake`, every presented frame advances a fake clock that plg_Clock reads, and song
 * position and beat come from the test's functions, indexed by frames since MUSIC_play. Call
 * fake_Reset before each show.
 */
#include "fake_glue.h"

#include "morvek.h"
#include "musicapi.h"
#include "video.h"

FakeShow fake;
static long fake_clock = 0;

static void note(const std::string& call)
{
    fake.calls.push_back(call);
    if (fake.on_call) fake.on_call(call);
}

static clock_t read_Clock()
{
    return fake_clock;
}

void fake_Reset()
{
    fake = FakeShow();
    fake.position = [](int) { return 0; };
    fake.sync = [](int) { return 0; };
    // One million microseconds, so the first frame's t is 1.0 s.
    fake_clock = 1000000;
    plg_Clock = read_Clock;
}

int video_Init(int w, int h)
{
    note("video_Init " + std::to_string(w) + "x" + std::to_string(h));
    return 1;
}

void fake_Advance(long microseconds)
{
    fake_clock += microseconds;
}

int video_Blit(Gfx* image, int shade, int x, int y, int w, int h)
{
    // The screen's width goes into `part`, and the time is read before this frame's clock step.
    fake.frames.push_back({w, shade, fake_clock / 1e6, x, y, h, image->width, image->height});
    fake_clock += fake.clock_step;
    // Counts only once MUSIC_play has set it from -1 to 0.
    if (fake.music_frames >= 0) fake.music_frames++;
    return 1;
}

int video_Kbhit()
{
    int n = (int)fake.frames.size();
    // Escape shows when exactly escape_at frames are presented, or once max_frames is reached.
    return n == fake.escape_at || n >= fake.max_frames;
}

int video_Done()
{
    note("video_Done");
    return 1;
}

int MUSIC_init(const char* file)
{
    note(std::string("MUSIC_init ") + file);
    return 1;
}

int MUSIC_play()
{
    note("MUSIC_play");
    fake.music_frames = 0;
    return 1;
}

int MUSIC_getPosition()
{
    return fake.position(fake.music_frames);
}

int MUSIC_sync()
{
    return fake.sync(fake.music_frames);
}

int MUSIC_done()
{
    note("MUSIC_done");
    return 1;
}
