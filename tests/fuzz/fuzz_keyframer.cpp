// Fuzz target: a keyframer camera file of arbitrary bytes, loaded from a
// data pack and, when accepted, evaluated at frames across and around its
// range.
#include <cstdint>
#include <string>

#include "camera.h"
#include "pack_member.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_Pack({{"k.key", std::string((const char*)data, size)}});
    KeyFramer* kf = load_KeyFramer("k.key");
    if (!kf) return 0;
    Matrix w, c;
    float span = (float)(kf->last - kf->first);
    for (float s : {-0.5f, 0.0f, 0.25f, 0.5f, 0.999f, 1.0f, 1.5f}) run_KeyFramer(kf, &w, &c, kf->first + s * span);
    free_KeyFramer(kf);
    return 0;
}
