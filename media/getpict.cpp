// The decoder's picture step and output stage: every decoded picture is
// kept as the reference decoder keeps it (B pictures in auxframe, I and P in
// refframe after the old reference moved to oldrefframe), and each completed
// frame stores the frame due for display, except the very first of the
// program. Stores copy luminance only, never beyond the kept frame or the
// output buffer.
#include "getpict.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "fatal.h"

int coded_picture_width, horizontal_size, vertical_size;
int secondfield;

// A kept luminance frame with the sequence size it was decoded at.
struct KeptFrame {
    unsigned char* y;
    size_t capacity;
    int pitch, width, height;
};

static KeptFrame frames[3];
static KeptFrame* refframe = &frames[0];
static KeptFrame* oldrefframe = &frames[1];
static KeptFrame* auxframe = &frames[2];
static int framenum;   // frames completed since the program started

static void reserve(KeptFrame* f, size_t bytes)
{
    if (bytes <= f->capacity) return;
    f->y = (unsigned char*)realloc(f->y, bytes);
    if (!f->y) plg_Fatal("out of memory for video frames");
    f->capacity = bytes;
}

void initdecoder()
{
    for (KeptFrame& f : frames) reserve(&f, (size_t)coded_picture_width * vertical_size);
}

static void keep(KeptFrame* f, const unsigned char* luma)
{
    size_t bytes = (size_t)coded_picture_width * vertical_size;
    reserve(f, bytes);
    memcpy(f->y, luma, bytes);
    f->pitch = coded_picture_width;
    f->width = horizontal_size;
    f->height = vertical_size;
}

// Copies rows offset, offset + increment, ... of the frame to rows 0,
// increment, ... of the output; the probe only records the size.
static void store_one(const KeptFrame* f, int offset, int increment, int height)
{
    if (MPEG_test) {
        MPEG_width = horizontal_size;
        MPEG_height = height;
        MPEG_test = 0;
        return;
    }
    int cols = std::min({horizontal_size, f->width, MPEG_output_width});
    if (!MPEG_output || cols <= 0) return;
    for (int y = 0; y < height; y++) {
        int from = offset + y * increment, to = y * increment;
        if (from >= f->height || to >= MPEG_output_height) break;
        memcpy(MPEG_output + (size_t)to * MPEG_output_width, f->y + (size_t)from * f->pitch, cols);
    }
}

static void storeframe(const KeptFrame* f)
{
    store_one(f, 0, 1, vertical_size);
}

void getpicture(const DecodedPicture& pic)
{
    if (pic.structure == FRAME_PICTURE && secondfield) {
        printf("odd number of field pictures\n");
        secondfield = 0;
    }
    KeptFrame* target = auxframe;
    if (pic.type != B_TYPE) {
        if (!secondfield) std::swap(oldrefframe, refframe);
        target = refframe;
    }
    keep(target, pic.luma);
    if (pic.structure == FRAME_PICTURE || secondfield) {
        if (framenum != 0) storeframe(pic.type == B_TYPE ? auxframe : oldrefframe);
        framenum++;
    }
    if (pic.structure != FRAME_PICTURE) secondfield ^= 1;
}

void putlast()
{
    if (secondfield)
        printf("last frame incomplete, not stored\n");
    else
        storeframe(refframe);
}
