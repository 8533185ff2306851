// Fuzz target: a version 0.9 scene file of arbitrary bytes, compiled from
// memory as the driver compiles a scene, then every label looked up and asked
// for its value a few times. The scene may include itself or "inc.plg", a
// fixed file with expressions of its own. The engine's exits come back here
// through its exit seam; what the aborted compile had allocated is freed by
// the allocation tracker below, and the script files it had open are closed.
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "morvek.h"

// Every operator new block carries a header that links it into a list of
// live blocks: those made while an input runs, or the others. The blocks of
// an aborted compile can so be freed.
struct Block {
    Block* prev;
    Block* next;
};
static_assert(sizeof(Block) == 16, "keeps the blocks 16-byte aligned");
static Block input_blocks = {&input_blocks, &input_blocks};
static Block other_blocks = {&other_blocks, &other_blocks};
static bool in_input;

void* operator new(size_t size)
{
    Block* b = (Block*)malloc(sizeof(Block) + size);
    if (!b) throw std::bad_alloc();
    Block* list = in_input ? &input_blocks : &other_blocks;
    b->prev = list;
    b->next = list->next;
    list->next->prev = b;
    list->next = b;
    return b + 1;
}

void operator delete(void* p) noexcept
{
    if (!p) return;
    Block* b = (Block*)p - 1;
    b->prev->next = b->next;
    b->next->prev = b->prev;
    free(b);
}

void* operator new[](size_t size) { return operator new(size); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& nt) noexcept { return operator new(size, nt); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }

static void free_Input_Blocks()
{
    while (input_blocks.next != &input_blocks) operator delete(input_blocks.next + 1);
}

// Script files from memory: the input as "scene.plg", the fixed include.
static const uint8_t* scene_data;
static size_t scene_size;
static const char include_text[] = "i=constant(k=[2^3-x]);\nx:constant(k=[(1<2)|y]);\n#end\n";

struct MemFile {
    const char* data;
    size_t size, pos;
    FILE* stream;   // null once closed
};
static MemFile files[128];
static int file_count;

static ssize_t mem_Read(void* cookie, char* buf, size_t n)
{
    MemFile* m = (MemFile*)cookie;
    size_t left = m->size - m->pos;
    if (n > left) n = left;
    memcpy(buf, m->data + m->pos, n);
    m->pos += n;
    return (ssize_t)n;
}

static int mem_Close(void* cookie)
{
    ((MemFile*)cookie)->stream = nullptr;
    return 0;
}

static FILE* open_Memory(const char* name)
{
    const char* data;
    size_t size;
    if (strcmp(name, "scene.plg") == 0) data = (const char*)scene_data, size = scene_size;
    else if (strcmp(name, "inc.plg") == 0) data = include_text, size = sizeof include_text - 1;
    else return nullptr;
    if (file_count == (int)(sizeof files / sizeof files[0])) return nullptr;
    MemFile* m = &files[file_count++];
    *m = {data, size, 0, nullptr};
    m->stream = fopencookie(m, "r", {mem_Read, nullptr, nullptr, mem_Close});
    return m->stream;
}

static jmp_buf back;

static void come_Back(int)
{
    longjmp(back, 1);
}

// The trace goes nowhere, without a system call per flush.
static ssize_t discard(void*, const char*, size_t n)
{
    return (ssize_t)n;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    stdout = fopencookie(nullptr, "w", {nullptr, discard, nullptr, nullptr});
    static char buffer[4096];
    setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    plg_OpenScript = open_Memory;
    plg_OnExit = come_Back;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    scene_data = data;
    scene_size = size;
    file_count = 0;
    in_input = true;
    if (setjmp(back) == 0) {
        Script* s = Load_Script("scene.plg", nullptr);
        if (s) {
            s->master = s;
            if (s->prev) s->prev->set_Master(s);
            for (Script* d = s; d; d = d->prev) {
                PlugIn* p = s->plg_Get(d->label);
                for (int i = 0; i < 3; i++) p->Plug();
            }
        }
        delete s;
    } else {
        // The engine ended the program: the chain may hold plug-ins that were
        // never finished, so its blocks are freed without their destructors.
        free_Input_Blocks();
        for (int i = 0; i < file_count; i++)
            if (files[i].stream) fclose(files[i].stream);
    }
    in_input = false;
    return 0;
}
