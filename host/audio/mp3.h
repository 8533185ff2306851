// An MP3 stream and its player over libmpg123, a source of the mixer like
// the tracker. Decodes to 16-bit stereo at the stream's own rate and plays
// that at the mixer's rate. Its position is the number of bytes of decoded
// PCM (four per frame at the stream's rate) that the output has taken; at
// the end of the stream it stays at the end. mp3_Render runs on the mixer
// thread; mp3_Position may be called from any thread; the rest from the
// control thread while the stream is not attached to a mixer.
#pragma once

#include <cstdint>

struct Mp3Stream;

enum { MP3_OK, MP3_FORMAT, MP3_MEMORY };

// The whole file in memory; it is copied, so the caller may free it.
// Null and *error (MP3_FORMAT when no MPEG audio frame is found) on failure.
Mp3Stream* mp3_Load(const void* data, long size, int* error);
void mp3_Render(void* s, int16_t* out, int frames);   // a MixRender
uint32_t mp3_Position(const Mp3Stream* s);            // decoded bytes played
void mp3_Free(Mp3Stream* s);
