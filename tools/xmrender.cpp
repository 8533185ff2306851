// Module renderer: plays an XM module once through with libxmp and writes
// what it sounds as a 16-bit stereo WAV file at 44100 Hz, the raw material
// that lame turns into an MP3 stream.
//
//   xmrender IN.xm OUT.wav
//
// The module plays to its end without looping; the last buffer is cut to
// the frames libxmp reports, so the same module always gives the same bytes.
#include <xmp.h>

#include "common.h"
#include "files.h"

static const int kRate = 44100;

static void put_WavHeader(std::vector<uint8_t>& wav, uint32_t data_bytes)
{
    wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
    tool_Put32(wav, 36 + data_bytes);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    tool_Put32(wav, 16);
    tool_Put16(wav, 1);   // PCM
    tool_Put16(wav, 2);   // stereo
    tool_Put32(wav, kRate);
    tool_Put32(wav, kRate * 4);
    tool_Put16(wav, 4);
    tool_Put16(wav, 16);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    tool_Put32(wav, data_bytes);
}

int main(int argc, char** argv)
{
    if (argc != 3) tool_Fail("usage: xmrender IN.xm OUT.wav");
    tool_CheckFiles({argv[1]}, {argv[2]});
    xmp_context ctx = xmp_create_context();
    if (xmp_load_module(ctx, argv[1]) != 0) tool_Fail("xmrender: cannot load '%s'", argv[1]);
    if (xmp_start_player(ctx, kRate, 0) != 0) tool_Fail("xmrender: cannot start the player");
    std::vector<uint8_t> pcm;
    xmp_frame_info info;
    // Frame by frame: a frame that wraps to the restart position ends it.
    while (xmp_play_frame(ctx) == 0) {
        xmp_get_frame_info(ctx, &info);
        if (info.loop_count > 0) break;
        const uint8_t* b = (const uint8_t*)info.buffer;
        pcm.insert(pcm.end(), b, b + info.buffer_size);
    }
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);
    std::vector<uint8_t> wav;
    put_WavHeader(wav, (uint32_t)pcm.size());
    wav.insert(wav.end(), pcm.begin(), pcm.end());
    tool_WriteFile(argv[2], wav);
    return 0;
}
