// The version 0.7 show driver: opens display, pack and music in the order
// of the program (engine/program.h), compiles the eight sections of
// "ralvento.plg", plays the title, switches parts on the
// music's song position with flashes, fades out and shuts down.
#pragma once

int morvek_Main();   // the whole program; returns its exit code
