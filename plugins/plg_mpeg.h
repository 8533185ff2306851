// "mpeg": a video member of the data pack played in a loop, at most ten
// pictures per time unit of the show clock. All videos share the one
// decoder of the frame source, which the driver closes at every part switch.
#pragma once

#include "morvek.h"

class MPEG : public Stream {
public:
    ImageSet copies;   // the frame at requested sizes other than the video's
    Gfx* frame;        // the decode frame at the video's own size
    char* name;
    int frames;     // decode attempts since construction

    MPEG(Script* s, PlugIn* next);
    using Stream::Plug;
    Gfx* Plug(int w, int h) override;
    ~MPEG() override;

private:
    int open_Video(int* width, int* height);
};
