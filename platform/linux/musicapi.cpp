// Music glue. The sound kit is not written yet: nothing starts, so stopping
// has nothing to do.
#include "musicapi.h"

int MUSIC_done()
{
    return 1;
}
