// A writer of FastTracker 2 extended modules (".xm", version 1.04): one
// sampled instrument per slot, unpacked patterns written in the format's
// packed form, the order list and default speed and tempo. Samples are
// 16-bit mono, stored delta-encoded as the format requires.
// Usage: fill an XmSong, then tool_EncodeXm or tool_WriteXm.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct XmCell {
    uint8_t note = 0;         // 1..96 (C-0..B-7), 97 key off, 0 none
    uint8_t instrument = 0;   // 1-based, 0 none
    uint8_t volume = 0;       // volume column: 0x10..0x50 sets 0..64, 0 none
    uint8_t effect = 0;
    uint8_t param = 0;
};

struct XmPattern {
    int rows = 64;
    std::vector<XmCell> cells;   // rows * channels, row-major
};

struct XmEnvelopePoint {
    int tick;    // frame of the point
    int value;   // 0..64
};

struct XmInstrument {
    std::string name;
    std::vector<int16_t> samples;      // one cycle or one hit, mono
    int loop_start = 0, loop_length = 0;   // in samples; length 0: not looped
    int volume = 64;                   // 0..64
    int panning = 128;                 // 0..255
    int relative_note = 0;             // semitones added to every note
    int finetune = 0;                  // -128..127, 1/128 semitone
    std::vector<XmEnvelopePoint> envelope;   // volume envelope, empty: none
    int sustain_point = -1;            // envelope point held while the key is down
    int fadeout = 0;                   // volume fade after key off
};

struct XmSong {
    std::string name;
    int channels = 4;
    int speed = 6;     // ticks per row
    int tempo = 125;   // beats per minute (2.5 / tempo seconds per tick)
    int restart = 0;
    std::vector<int> orders;
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;
};

std::vector<uint8_t> tool_EncodeXm(const XmSong& song);
void tool_WriteXm(const std::string& path, const XmSong& song);
