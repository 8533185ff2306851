// Fuzz target: a key map of arbitrary bytes read from memory. Every scene it
// names compiles from one small script held in memory, so the run stays in
// the key map reader; its exit for a code outside 0..255 comes back here
// through the engine's exit hook. The bound scenes are deleted after each
// input.
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "keymap.h"
#include "morvek.h"

static std::jmp_buf exit_jump;
static const char kScene[] = "x=constant(k=2);\noutput=constant(k=[x*3]);\n";

static FILE* open_Scene(const char*)
{
    return fmemopen(const_cast<char*>(kScene), sizeof kScene - 1, "r");
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    plg_OpenScript = open_Scene;
    plg_OnExit = [](int) { std::longjmp(exit_jump, 1); };
    if (!freopen("/dev/null", "w", stdout)) return 1;
    return 0;
}

static void unbind_All()
{
    for (int code = 0; code < 256; code++) {
        delete plg_Scripts[code];
        plg_Scripts[code] = nullptr;
        plg_Outputs[code] = nullptr;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;   // fmemopen refuses an empty buffer
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (!f) return 0;
    if (setjmp(exit_jump) == 0) {
        int last = plg_ReadKeys(f);
        if (last < -1 || last > 255 || (last >= 0 && !plg_Outputs[last])) __builtin_trap();
        if (last >= 0 && plg_Value(plg_Outputs[last]) != 6) __builtin_trap();
    }
    fclose(f);
    unbind_All();
    return 0;
}
