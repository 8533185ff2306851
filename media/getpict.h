// The MPEG decoder's picture step and output stage as the frame source uses
// them: reference and B frames are kept as the reference decoder keeps
// them, so frames leave in display order with its one-frame delay, field
// pairs leave as whole frames, and the step's frame counter runs for the
// whole program. The bitstream decoding itself is libmpeg2's (mpeg.cpp).
#pragma once

enum { TOP_FIELD = 1, BOTTOM_FIELD = 2, FRAME_PICTURE = 3 };
enum { I_TYPE = 1, P_TYPE = 2, B_TYPE = 3 };

// A decoded picture: its luminance lies in a frame buffer of the current
// sequence's coded size, both fields interleaved.
struct DecodedPicture {
    int structure;               // TOP_FIELD, BOTTOM_FIELD or FRAME_PICTURE
    int type;                    // I_TYPE, P_TYPE or B_TYPE
    const unsigned char* luma;   // coded_picture_width bytes per row
};

// The current sequence, set from its header before its pictures arrive.
extern int coded_picture_width, horizontal_size, vertical_size;
extern int secondfield;   // the last picture was the first field of a pair

// The frame source's output state (mpeg.cpp): the probe flag and the size
// it records, and the buffer a stored frame goes to with the size it holds.
extern int MPEG_test, MPEG_width, MPEG_height;
extern unsigned char* MPEG_output;
extern int MPEG_output_width, MPEG_output_height;

void initdecoder();                           // sizes the kept frames for the current sequence
void getpicture(const DecodedPicture& pic);   // keeps the picture, stores the frame it completes
void putlast();                               // stores the last reference frame at the end
