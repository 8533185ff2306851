// What differs between the programs built from this code base. Each program
// links exactly one definition of these (see cmake/programs.cmake); engine
// code reads them instead of testing which program it is part of.
#pragma once

extern const double prog_ClockFactor;   // clock() ticks to seconds
extern const double prog_TwoPi;         // 2 pi as the program's oscillator writes it
extern const double prog_ZoomUnit;      // the zoomer's angle unit, 2 pi / 256
extern const double prog_QuarterTurn;   // the zoomer's quarter turn, pi / 2
extern const int prog_PngSideFile;      // 1: the PNG reader appends extra chunks to "pngextra.tmp"
extern const int prog_PngKeepExtras;    // 1: sBIT, unknown safe-to-copy and unknown text chunks are kept
extern const int prog_PngSlotSize;      // bytes in each of the PNG reader's eight slots

// Opens the data pack read-only for the video stream; -1 on failure.
int prog_OpenVideo(const char* path);

// How the shared show driver starts this program.
extern const char prog_Build[];   // start of the banner's build description, such as "Linux/v0.7"
extern const float prog_Freq;     // time speed of the show
void prog_OpenFirst();            // what the program opens before the sections are compiled, in its order
void prog_OpenLast();             // what it opens once they are compiled and warmed up
