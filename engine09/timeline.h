// The timeline of the version 0.9 show: the title and end picture wipes, the
// ten-second 3DS intro and the frame loop that changes scenes on keys and
// on the music's byte position with a fade out and in. It reaches display,
// keyboard, music and intro only through show_Glue, so a test can script
// them; the clock is plg_Clock.
#pragma once

#include "gfx.h"
#include "pal.h"

struct ShowGlue {
    int (*blit)(Gfx* image, GfxPal* palette, int setpal, int shade);   // presents a frame
    int (*kbhit)();                    // the pressed key's code, 0 for none
    int (*position)();                 // the music's byte position
    void (*render)(float frame);       // draws the intro scene into the frame buffer
    void (*sleep)(unsigned long ms);   // waits
};
extern ShowGlue show_Glue;

// The scenes in the order they are compiled, with the key each is bound to
// and its time speed. Each folder name is taken from the one before, so the
// folders lie side by side in the base folder.
struct ShowScene {
    const char* folder;
    const char* file;
    int key;
    double speed;
};
const int show_SceneCount = 11;
extern const ShowScene show_Scenes[show_SceneCount];
extern double plg_Freqs[256];   // the time speed of the scene bound to each key

// What the show reports at its end: frames presented since the first scene
// began and the wall time from then to the end of the frame loop.
struct ShowReport {
    long frames;
    double seconds;
};

// mode 1: the title opening from its middle, a hold and a fade to black;
// mode 0: the end picture closing from its edges. Copies `picture` into
// `frame` and presents `frame`.
void title_Show(int mode, Gfx* picture, Gfx* frame, GfxPal* palette);
// Ten seconds of scene time of the intro, ten intro frames a second.
void show_Intro(Gfx* frame, GfxPal* palette);
// From the first scene (key '1') until Escape or, past the music's end
// position, the end picture.
ShowReport show_Run(Gfx* frame, Gfx* end_picture, GfxPal* end_palette);
