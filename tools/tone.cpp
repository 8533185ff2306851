// Tone writer: a sine tone as a 16-bit stereo WAV file, the raw material
// that lame turns into the MP3 streams of the tests.
//
//   tone SECONDS HZ RATE OUT.wav
//
// Both channels carry the same tone at three quarters of full scale; the
// file holds exactly SECONDS x RATE frames.
#include <cmath>
#include <cstdlib>

#include "common.h"

int main(int argc, char** argv)
{
    if (argc != 5) tool_Fail("usage: tone SECONDS HZ RATE OUT.wav");
    const double seconds = atof(argv[1]), hz = atof(argv[2]);
    const int rate = atoi(argv[3]);
    if (seconds <= 0 || seconds > 600 || hz <= 0 || rate < 8000 || rate > 48000) tool_Fail("tone: bad arguments");
    const uint32_t frames = (uint32_t)lround(seconds * rate);
    std::vector<uint8_t> wav;
    wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
    tool_Put32(wav, 36 + frames * 4);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    tool_Put32(wav, 16);
    tool_Put16(wav, 1);   // PCM
    tool_Put16(wav, 2);   // stereo
    tool_Put32(wav, (uint32_t)rate);
    tool_Put32(wav, (uint32_t)rate * 4);
    tool_Put16(wav, 4);
    tool_Put16(wav, 16);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    tool_Put32(wav, frames * 4);
    for (uint32_t i = 0; i < frames; i++) {
        int v = (int)lround(24576 * sin(2 * M_PI * hz * i / rate));
        tool_Put16(wav, v);
        tool_Put16(wav, v);
    }
    tool_WriteFile(argv[4], wav);
    return 0;
}
