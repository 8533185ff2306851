// morvek09-w32: the constants in which the version 0.9 program differs from
// the others.
#include "program.h"

const double prog_ClockFactor = 0.001;   // clock() counts milliseconds
