// Fuzz target: a BSP world file of arbitrary bytes, loaded from a data pack
// beside one lightmap, and when accepted drawn into a small frame from a
// fixed camera, so garbage planes and vertices reach the rasteriser too.
// A fatal exit while loading returns here through plg_ExitHook; one while
// drawing a world that loaded (the clip arena exhausted) is a crash, since
// no world that loads may end the show.
#include <zlib.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fatal.h"
#include "pack_member.h"
#include "view.h"

static void put_Be32(std::string& s, uint32_t v)
{
    for (int i = 3; i >= 0; i--) s += char(v >> (8 * i));
}

static void put_Chunk(std::string& png, const char* type, const std::string& body)
{
    put_Be32(png, (uint32_t)body.size());
    std::string typed = type + body;
    png += typed;
    put_Be32(png, (uint32_t)crc32(0, (const Bytef*)typed.data(), (uInt)typed.size()));
}

// A 16 x 16 grey lightmap with a gradient, so texel reads are visible.
static std::string lightmap()
{
    std::string raw;
    for (int y = 0; y < 16; y++) {
        raw += '\0';
        for (int x = 0; x < 16; x++) raw += char(x * 16 + y);
    }
    uLongf n = compressBound(raw.size());
    std::string z(n, '\0');
    compress((Bytef*)z.data(), &n, (const Bytef*)raw.data(), raw.size());
    z.resize(n);
    std::string png = "\x89PNG\r\n\x1a\n", head;
    put_Be32(head, 16);
    put_Be32(head, 16);
    head += std::string("\x08\x00\x00\x00\x00", 5);
    put_Chunk(png, "IHDR", head);
    put_Chunk(png, "IDAT", z);
    put_Chunk(png, "IEND", "");
    return png;
}

static std::jmp_buf back;

static void draw_World(World* w)
{
    static std::vector<unsigned char> frame(64 * 48);
    float eye[3] = {w->eye[0], w->eye[1], w->eye[2]}, target[3] = {eye[0] + 1, eye[1] + 0.25f, eye[2] + 2};
    if (create_Camera(&w->worldToCamera, &w->cameraToWorld, eye, target)) {
        invert_Matrix(&w->cameraToWorld, &w->worldToCamera);
        for (int i = 0; i < 3; i++) w->eye[i] = eye[i];
        raster_Init(frame.data(), 64, 48, &w->worldToCamera, &w->cameraToWorld);
        raster_SetFOV(32, -32);
        raster_Update(32, -32);
        traverse_bsp(w, w->root);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string map = lightmap();
    static World* w;   // static: still valid after the jump back
    fuzz_Pack({{"w.bsp", std::string((const char*)data, size)}, {"map0000.png", map}});
    actual_id = 0;
    w = nullptr;
    plg_ExitHook = [](int) { std::longjmp(back, 1); };
    if (setjmp(back) == 0) {
        w = load_World("w.bsp");
        plg_ExitHook = [](int) { abort(); };
        if (w) draw_World(w);
    }
    plg_ExitHook = nullptr;
    if (w) free_World(w);
    return 0;
}
