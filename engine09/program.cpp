// morvek09-w32: the constants in which the version 0.9 program differs from
// the others.
#include "program.h"

const double prog_ClockFactor = 0.001;   // clock() counts milliseconds
const double prog_TwoPi = 6.28318530718;
// Chunks that the Linux program keeps in the side file are read past
// without one (its name is still recorded); pictures may be larger.
const int prog_PngSideFile = 0;
const int prog_PngKeepExtras = 1;
const int prog_PngSlotSize = 1048576;
