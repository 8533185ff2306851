// MPEG frame source over libmpeg2: MPEG_Open probes a video member for its
// size and opens it again from its start, MPEG_Run decodes one picture (a
// frame or a field) and hands it to the picture step (getpict.cpp), which
// stores frames in display order; MPEG_Close stores the last one. The stream
// is read with the low-level calls up to the next member of the pack; its end
// is followed by one sequence end code so the decoder gives up its last
// pictures. A stream that cannot be decoded further counts as ended.
#include "mpeg.h"

#include <stdint.h>
#include <unistd.h>

#include <cstring>

extern "C" {
#include <mpeg2dec/mpeg2.h>
}

#include "dat.h"
#include "fatal.h"
#include "getpict.h"
#include "program.h"

int MPEG_opened, MPEG_test, MPEG_width, MPEG_height;
unsigned char* MPEG_output;
int MPEG_output_width, MPEG_output_height;
static int firstframe;
static int framenum;   // MPEG_Run calls since the opening that ended a frame

static mpeg2dec_t* decoder;
static const mpeg2_info_t* info;
static int video_fd = -1;
static long stream_left;      // bytes of the member not read yet
static bool end_fed;          // the closing sequence end code went in
static bool stream_over;      // the decoder reached the end of this stream
static DecodedPicture pending;
static unsigned char input[4096];

static const unsigned char kSequenceEnd[4] = {0, 0, 1, 0xB7};
static const int kNoInput = -1;

static void initbits()
{
    if (!decoder) {
        decoder = mpeg2_init();
        if (!decoder) plg_Fatal("cannot set up the MPEG decoder");
        info = mpeg2_info(decoder);
    } else {
        mpeg2_reset(decoder, 1);
    }
    end_fed = stream_over = false;
}

// Opens the stream at `offset` of `file`; it ends at the pack's next member
// or at the end of the file.
static bool open_Stream(const char* file, int offset)
{
    int fd = prog_OpenVideo(file);
    if (fd < 0) return false;
    off_t end = lseek(fd, 0, SEEK_END);
    if (offset < 0 || end < 0 || lseek(fd, offset, SEEK_SET) != offset) {
        close(fd);
        return false;
    }
    if (strcmp(file, dat_FileName) == 0) {
        int next = dat_NextOffset(offset);
        if (next > 0 && next < end) end = next;
    }
    video_fd = fd;
    stream_left = end > offset ? (long)(end - offset) : 0;
    initbits();
    return true;
}

static void close_Stream()
{
    if (video_fd >= 0) close(video_fd);
    video_fd = -1;
}

// Hands the decoder the next piece of the stream, after the last piece one
// sequence end code; false when nothing is left.
static bool feed_Input()
{
    if (stream_left > 0) {
        size_t want = stream_left < (long)sizeof input ? (size_t)stream_left : sizeof input;
        ssize_t n = read(video_fd, input, want);
        if (n > 0) {
            stream_left -= n;
            mpeg2_buffer(decoder, input, input + n);
            return true;
        }
        stream_left = 0;
    }
    if (end_fed) return false;
    end_fed = true;
    memcpy(input, kSequenceEnd, sizeof kSequenceEnd);
    mpeg2_buffer(decoder, input, input + sizeof kSequenceEnd);
    return true;
}

static int next_State()
{
    for (;;) {
        mpeg2_state_t s = mpeg2_parse(decoder);
        if (s != STATE_BUFFER) return s;
        if (!feed_Input()) return kNoInput;
    }
}

static void take_Sequence()
{
    coded_picture_width = (int)info->sequence->width;
    horizontal_size = (int)info->sequence->picture_width;
    vertical_size = (int)info->sequence->picture_height;
}

static void take_Picture(int state)
{
    const mpeg2_picture_t* p = state == STATE_PICTURE_2ND ? info->current_picture_2nd : info->current_picture;
    int type = p->flags & PIC_MASK_CODING_TYPE;
    pending.type = type == PIC_FLAG_CODING_TYPE_B ? B_TYPE : type == PIC_FLAG_CODING_TYPE_P ? P_TYPE : I_TYPE;
    if (p->nb_fields != 1)
        pending.structure = FRAME_PICTURE;
    else
        pending.structure = (p->flags & PIC_FLAG_TOP_FIELD_FIRST) ? TOP_FIELD : BOTTOM_FIELD;
}

// Follows the stream to the next event: a sequence header is taken, a
// picture start noted; returns the state, or kNoInput once the stream is over.
static int step_Stream()
{
    if (stream_over) return kNoInput;
    int s = next_State();
    switch (s) {
    case STATE_SEQUENCE:
    case STATE_SEQUENCE_REPEATED:
    case STATE_SEQUENCE_MODIFIED:
        take_Sequence();
        break;
    case STATE_PICTURE:
    case STATE_PICTURE_2ND:
        take_Picture(s);
        break;
    case STATE_END:
    case STATE_INVALID_END:
    case kNoInput:
        stream_over = true;
        return kNoInput;
    }
    return s;
}

// Parses up to the next picture: 1 when one follows, 0 at the sequence end
// or the end of the input.
static int getheader()
{
    for (;;) {
        int s = step_Stream();
        if (s == kNoInput) return 0;
        if (s == STATE_PICTURE || s == STATE_PICTURE_2ND) return 1;
    }
}

// Decodes the picture that getheader found and hands it to the picture
// step; false when the stream ends before it is complete. A picture the
// decoder drops is replaced by the next one it starts.
static bool decode_Picture()
{
    for (;;) {
        int s = step_Stream();
        if (s == kNoInput) return false;
        if ((s == STATE_SLICE_1ST || s == STATE_SLICE) && info->current_fbuf) {
            pending.luma = info->current_fbuf->buf[0];
            getpicture(pending);
            return true;
        }
    }
}

// One getheader and picture step; false at the end of the stream.
static bool next_Picture()
{
    if (!getheader()) return false;
    if (firstframe) {
        initdecoder();
        firstframe = 0;
    }
    return decode_Picture();
}

int MPEG_Open(const char* file, int offset, int* width, int* height)
{
    if (MPEG_opened) {
        close_Stream();
        MPEG_opened = 0;
    }
    MPEG_test = 1;
    if (!open_Stream(file, offset)) return 0;
    firstframe = 1;
    framenum = 0;
    while (MPEG_test) {
        if (!next_Picture()) {
            close_Stream();
            return 0;
        }
    }
    close_Stream();
    *width = MPEG_width;
    *height = MPEG_height;
    if (!open_Stream(file, offset)) return 0;
    firstframe = 1;
    framenum = 0;
    MPEG_opened = 1;
    return 1;
}

int MPEG_Run(unsigned char* out, int width, int height)
{
    if (!MPEG_opened) return 0;
    MPEG_output = out;
    MPEG_output_width = width;
    MPEG_output_height = height;
    if (!next_Picture()) return 0;
    if (!secondfield) framenum++;
    return 1;
}

int MPEG_Close()
{
    if (!MPEG_opened) return 1;
    if (framenum != 0) putlast();
    close_Stream();
    MPEG_opened = 0;
    MPEG_output = nullptr;
    return 1;
}
