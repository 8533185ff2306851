// Fuzz target: a 3DS scene of arbitrary bytes read from memory and, when
// accepted, its tracks evaluated across and around their frame range.
#include <cstdint>
#include <initializer_list>

#include "load3ds.h"
#include "track.h"

static void eval_Track(Track3DS* t, int kind)
{
    float x, y, z, rot[9];
    for (float f : {-10.0f, 0.0f, 0.5f, 33.3f, 100.0f, 1e9f})
        spline_Eval(t, f, &x, &y, &z, kind == TRACK_ROTATION ? rot : nullptr);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Scene3DS* s = load_3DS_Memory(data, size);
    if (!s) return 0;
    for (int i = 0; i < s->objectCount; i++) {
        eval_Track(&s->objects[i].position, TRACK_POSITION);
        eval_Track(&s->objects[i].rotation, TRACK_ROTATION);
    }
    for (int i = 0; i < s->cameraCount; i++) {
        eval_Track(&s->cameras[i].position, TRACK_POSITION);
        eval_Track(&s->cameras[i].target, TRACK_POSITION);
    }
    free_3DS(s);
    return 0;
}
