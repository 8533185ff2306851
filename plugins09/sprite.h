// Sprite animations: 8-bit sprites that move, turn and blink along a common
// row of keys. ani_Load reads an animation file and the sprite pictures it
// names; ani_Draw draws every visible sprite at a fractional key into an
// image, each turned with spr_Draw (16.16 fixed point, clipped to the image,
// 0 pixels transparent). Loaders return NULL on any failure.
#pragma once

#include <cstdio>

#include "gfx.h"
#include "imagebound.h"

struct Sprite {
    int w;
    int h;
    unsigned char* pixels;   // w * h palette indices, row-major, in their own allocation
    unsigned char** rows;    // h row pointers, stored right after the record
};

struct AniTrack {
    int tag1, tag2;           // the two 16-bit values after the name; nothing reads them
    Sprite* sprite;           // the picture centred in a d x d square with a 0 border,
                              // shared by every track that names the same picture
    Sprite* work;             // the intermediate square of loading; NULL once loaded
    unsigned char* hide;      // per key, 0 = visible
    float *x, *y, *angle;     // per key (keys + 1 entries); angle in 1/256 turns
    float *dx, *dy, *dangle;  // per key: change to the next key, the last back to key 0
};

struct Animation {
    AniTrack** tracks;   // count entries; entry 0 is unused
    int keys;
    int count;
    Sprite** squares;    // the distinct squares the tracks draw, owned here
    int squareCount;
};

// A picture's turning square (1.5 times its larger side, squared) may hold
// at most as many pixels as any image; past it loading ends the program.
// The bound also keeps the 16.16 source positions of spr_Draw inside an int.
const long SPR_MAX_SQUARE = kMaxImagePixels;

Sprite* spr_Init(int w, int h);           // all pixels 0; NULL for a side below 1
void spr_Done(Sprite* s);                 // frees pixels and record; NULL is ignored
Sprite* spr_Load(const char* name);       // a one-channel PNG file
void spr_Draw(Animation* anim, int index, float angle, int x, int y, Gfx* image);

Animation* ani_Load(const char* path);
// ani_Load from an open stream, taking each sprite picture ("NAME.png")
// from `load`, once per name however many tracks name it; the tests and
// the fuzz target supply pictures of their own. A picture whose square
// would pass SPR_MAX_SQUARE is a fatal error ("-> Error: ... !", code 1).
Animation* ani_Read(FILE* f, Sprite* (*load)(const char* file));
Gfx* ani_Draw(Animation* anim, int x, int y, float t, Gfx* image);
void ani_Done(Animation* anim);
