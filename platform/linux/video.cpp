// Display glue. The console is not written yet: nothing opens, so closing
// has nothing to do.
#include "video.h"

int video_Done()
{
    return 1;
}
