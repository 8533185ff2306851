// Loop (keyword "loop"): lets a graph hold a cycle. A request that reaches the
// loop again while it pulls " in=" is answered from its buffer, which carries
// the picture from one frame into the next; " type=" says how an image of
// another size from " in=" is stored in the buffer (0 centred, 1 rescaled).
#pragma once

#include "morvek.h"

class Loop : public Stream {
public:
    PlugIn* in;
    PlugIn* type;
    bool busy;      // pulling " in=" and no feedback request answered yet
    Gfx* buffer;        // the current feedback image, one of `buffers`; made at the first feedback request
    ImageSet buffers;   // the buffer at each size asked

    Loop(Script* s, PlugIn* next);
    using Stream::Plug;
    Gfx* Plug(int w, int h) override;

private:
    Gfx* feedback(int w, int h);
};
