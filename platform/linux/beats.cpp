// The show's beat table: which pattern rows of which song positions flash.
// Shared by the music glue of both version 0.7 programs.
#include "musicapi.h"

int MUSIC_beat(int position, int row)
{
    static const int beats[] = {7, 8, 19, 20, 39, 40, 55, 56};
    int table[64] = {};
    for (int r : beats) table[r] = 1;
    if (position < 4 || position > 27) return 0;
    int clear_from = 64, clear_to = 63;
    switch (position) {
    case 8: case 18: case 21: clear_from = 5, clear_to = 19; break;
    case 9: case 19: clear_from = 5, clear_to = 63; break;
    case 13: case 23: case 27: clear_from = 25, clear_to = 63; break;
    case 17: clear_from = 37, clear_to = 55; break;
    }
    for (int r = clear_from; r <= clear_to; r++) table[r] = 0;
    return row >= 0 && row < 64 ? table[row] : 0;
}
