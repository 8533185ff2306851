// MPEG frame source: one decoder for the whole program turns a video
// member of the data pack into grey frames (luma only), one per MPEG_Run.
#pragma once

int MPEG_Open(const char* file, int offset, int* width, int* height);   // 1, or 0 on failure
// Decodes the next picture; a frame it completes goes to `out`, which holds
// width x height bytes (the size MPEG_Open reported for this video). 1 while
// the stream goes on, 0 at its end, when it cannot be decoded further, or
// when no stream is open.
int MPEG_Run(unsigned char* out, int width, int height);
int MPEG_Close();                   // stores the last frame, closes; always 1
