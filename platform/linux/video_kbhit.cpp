// The Escape test of the version 0.7 display glue, over the console layer's
// PTC_Kbhit: both version 0.7 programs build it with their own console layer.
#include "video.h"

int video_Kbhit()
{
    return PTC_Kbhit() == 27;
}
