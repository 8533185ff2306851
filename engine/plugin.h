// Plug-ins: the nodes of a show's graph. A Value answers Plug() with a
// number, a Stream answers Plug(w, h) with an image of exactly w by h pixels
// that stays its own. Every plug-in sits on one ownership chain through
// `next`; deleting the head deletes the chain, newest first.
#pragma once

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

class Layer : public Stream {
public:
    Gfx* image;
    // The image that the last change of size replaced. One plug-in may ask
    // the same layer for two sizes in one request (its target and its
    // texture); the first image must stay valid until that request is over.
    Gfx* replaced;
    explicit Layer(PlugIn* next);            // a missing stream parameter
    Layer(Script* s, PlugIn* next);
    using Stream::Plug;
    Gfx* Plug(int w, int h) override;
    ~Layer() override;
};

// Requests from one plug-in to another go through these, so that a graph
// whose requests nest without end (a shared cycle with no loop or window to
// break it) ends with an error instead of overflowing the stack.
float plg_Value(PlugIn* p);
Gfx* plg_Stream(PlugIn* p, int w, int h);
