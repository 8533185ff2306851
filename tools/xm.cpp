// Tracker module writer for the shows and the tests.
//
//   xm fast OUT.xm    a short module for tests: 32 orders in about 6 seconds
//
// The fast module plays at speed 1 and tempo 255 (9.8 ms a row). Orders 4
// and 17 play a 64-row pattern with a hit on every row of the base beat
// table (7, 8, 19, 20, 39, 40, 55, 56); every other order plays a 16-row
// pattern with hits on rows 7 and 8. The song ends after order 31.
#include <cmath>
#include <cstring>

#include "common.h"
#include "xm.h"

static XmInstrument tone(const char* name, double cycles_per_sample, double decay)
{
    XmInstrument ins;
    ins.name = name;
    for (int i = 0; i < 2000; i++) ins.samples.push_back(int16_t(12000 * sin(2 * M_PI * cycles_per_sample * i) * exp(-decay * i)));
    return ins;
}

static void hit(XmPattern& p, int channels, int row, int channel, int note, int instrument)
{
    XmCell& c = p.cells[row * channels + channel];
    c.note = (uint8_t)note;
    c.instrument = (uint8_t)instrument;
}

static XmSong fast_Song()
{
    XmSong s;
    s.name = "morvek fast test";
    s.channels = 2;
    s.speed = 1;
    s.tempo = 255;
    s.instruments = {tone("tick", 0.05, 0.004), tone("beat", 0.012, 0.002)};
    XmPattern short_pattern, long_pattern;
    short_pattern.rows = 16;
    short_pattern.cells.resize(16 * s.channels);
    long_pattern.rows = 64;
    long_pattern.cells.resize(64 * s.channels);
    hit(short_pattern, s.channels, 0, 0, 61, 1);
    hit(long_pattern, s.channels, 0, 0, 61, 1);
    for (int r : {7, 8}) hit(short_pattern, s.channels, r, 1, 49, 2);
    for (int r : {7, 8, 19, 20, 39, 40, 55, 56}) hit(long_pattern, s.channels, r, 1, 49, 2);
    s.patterns = {short_pattern, long_pattern};
    for (int i = 0; i < 32; i++) s.orders.push_back(i == 4 || i == 17 ? 1 : 0);
    return s;
}

int main(int argc, char** argv)
{
    if (argc == 3 && !strcmp(argv[1], "fast")) {
        tool_WriteXm(argv[2], fast_Song());
        return 0;
    }
    fprintf(stderr, "usage: xm fast OUT.xm\n");
    return 2;
}
