// Stand-ins for the display and music glue that let the show driver run
// in-process under a controlled clock and a scripted song position.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct FakeFrame {
    int part;    // the presenting screen's xres (the test scripts give part n xres n + 1)
    int shade;
    double t;    // seconds of fake processor time when it was shown
    int x, y, h;  // the rest of the region handed over
    int image_w, image_h;
};

struct FakeShow {
    long clock_step = 50000;                   // microseconds the clock advances per presented frame
    int escape_at = -1;                        // Escape is waiting before this frame (-1: never)
    std::function<int(int)> position;          // song position for the n-th frame since the music started
    std::function<int(int)> sync;              // beat flag for the n-th frame since the music started
    int max_frames = 100000;                   // Escape after this many frames, so a stuck show ends

    std::vector<FakeFrame> frames;
    std::vector<std::string> calls;            // glue calls in order (video_Init, MUSIC_play, ...)
    std::function<void(const std::string&)> on_call;   // told of each call as it is made
    int music_frames = -1;                     // frames since MUSIC_play; -1 before
};

extern FakeShow fake;
void fake_Reset();
void fake_Advance(long microseconds);   // moves the fake processor clock
