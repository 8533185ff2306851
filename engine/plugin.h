// Plug-ins: the nodes of a show's graph. A Value answers Plug() with a
// number, a Stream answers Plug(w, h) with an image of exactly w by h pixels
// that stays its own. Every plug-in sits on one ownership chain through
// `next`; deleting the head deletes the chain, newest first.
#pragma once

#include <vector>

#include "gfx.h"

class Script;

class PlugIn {
public:
    Script* script;   // the declaration that built this plug-in; null if parsing made it
    PlugIn* next;     // older member of the same ownership chain

    // A plug-in built from a declaration registers itself there before it
    // reads its parameters, so a feedback cycle finds it under construction.
    PlugIn(Script* s, PlugIn* next);
    explicit PlugIn(PlugIn* next);   // made by parameter parsing: no declaration

    virtual float Plug() = 0;                // value request
    virtual Gfx* Plug(int w, int h) = 0;     // stream request
    virtual ~PlugIn();

    [[noreturn]] void Error(const char* message);
};

class Value : public PlugIn {
public:
    using PlugIn::PlugIn;
    using PlugIn::Plug;
    Gfx* Plug(int w, int h) override;
};

class Stream : public PlugIn {
public:
    using PlugIn::PlugIn;
    using PlugIn::Plug;
    float Plug() override;
};

class Constant : public Value {
public:
    float k;
    Constant(Script* s, PlugIn* next);                    // keyword "constant"
    Constant(Script* s, PlugIn* next, const char* key);   // a number written as a parameter
    Constant(PlugIn* next, float k);                      // a missing value parameter
    using Value::Plug;
    float Plug() override;
};

// Frames so far: every request that no other request encloses (the driver's
// pull of a Screen, a test's pull) starts a new frame.
extern unsigned plg_Frame;
// Forgets the requests in progress (after a fatal error that returned to a
// fuzz target instead of ending the program).
void plg_ResetRequests();

// The images a producer hands out, one per size. An image handed out in one
// frame stays valid until the next frame is over, however many other sizes
// are asked meanwhile: only images that were not handed out in the current
// or the previous frame are freed. Steady sizes thus allocate nothing.
class ImageSet {
public:
    ImageSet() = default;
    ImageSet(const ImageSet&) = delete;
    ImageSet& operator=(const ImageSet&) = delete;
    ~ImageSet();
    // The image of w x h (made black when there is none), marked as handed
    // out now; first frees the stale images other than `keep`.
    Gfx* take(int w, int h, const Gfx* keep);
    void adopt(Gfx* g);   // an image made elsewhere (a loaded picture) joins the set

private:
    struct Kept {
        Gfx* image;
        unsigned frame;   // the frame in which it was last handed out
    };
    std::vector<Kept> kept;
};

class Layer : public Stream {
public:
    Gfx* image;          // the current image, one of `images`
    ImageSet images;
    explicit Layer(PlugIn* next);            // a missing stream parameter
    Layer(Script* s, PlugIn* next);
    using Stream::Plug;
    Gfx* Plug(int w, int h) override;
};

// Requests from one plug-in to another go through these, so that a graph
// whose requests nest without end (a shared cycle with no loop or window to
// break it) ends with an error instead of overflowing the stack, and one
// whose requests multiply (declarations that each ask the one before several
// times) ends with an error instead of running for hours.
float plg_Value(PlugIn* p);
Gfx* plg_Stream(PlugIn* p, int w, int h);
// The most requests that one request which no other encloses (a frame's or
// a warm-up's pull, a value asked while a plug-in is built) may make in
// all, itself included. Our shows make at most 95; a million of the
// cheapest take some milliseconds.
inline constexpr long plg_MaxRequests = 1L << 20;
// The most pixels the stream requests of one such request may ask for in
// all (every request's width times height): 64 images of the largest size.
// Every request costs in proportion to its pixels, so with the bound above
// this keeps a frame's work in proportion too. A 640 x 300 show making 95
// requests asks for under 2^25. The script fuzzer lowers it.
extern long long plg_MaxFramePixels;
// Adds `area` pixels of work to the frame's count (every stream request adds
// its width times height; an effect that goes over its image many times adds
// each time), ending the program through p's error path past the bound.
void plg_CountPixels(PlugIn* p, long long area);
