// MPEG frame source: one decoder for the whole program turns a video
// member of the data pack into grey frames (luma only), one per MPEG_Run.
#pragma once

int MPEG_Open(const char* file, int offset, int* width, int* height);   // 1, or 0 on failure
int MPEG_Run(unsigned char* out);   // 1 while the stream goes on, 0 at its end or when closed
int MPEG_Close();                   // stores the last frame, closes; always 1
