// The data pack reader: dat_Init loads the directory once, dat_OpenFile and
// dat_GetOffset find a member by name (A..Z folded to a..z, first equal
// entry wins). The pack is outside input: a pack that is missing, or whose
// directory does not fit in it, ends the program; an entry whose offset
// points into the directory or past the end of the pack is not found.
#include "dat.h"

#include <cstdlib>
#include <cstring>

#include "fatal.h"

int dat_Size = 0;
DatEntry* dat_Files = nullptr;
char dat_FileName[20];

static long dat_Length;      // bytes in the pack, measured by dat_Init
static long dat_DirEnd;      // first byte after the directory
static const void* dat_Bytes;   // the pack's bytes when a caller holds them in memory, else null
static long dat_ByteCount;

// Opens the pack at its start: the file named dat_FileName, or the bytes in memory.
static FILE* pack_Open()
{
    if (dat_Bytes) return fmemopen(const_cast<void*>(dat_Bytes), (size_t)dat_ByteCount, "rb");
    return fopen(dat_FileName, "rb");
}

static int get_Le32(const unsigned char* p)
{
    return (int)((unsigned)p[0] | (unsigned)p[1] << 8 | (unsigned)p[2] << 16 | (unsigned)p[3] << 24);
}

static long file_Length(FILE* f)
{
    if (fseek(f, 0, SEEK_END) != 0) return -1;
    long n = ftell(f);
    if (fseek(f, 0, SEEK_SET) != 0) return -1;
    return n;
}

// Reads count and directory; returns null with the reason when they are damaged.
static const char* read_Directory(FILE* f)
{
    unsigned char word[4];
    dat_Length = file_Length(f);
    if (dat_Length < 4 || fread(word, 1, 4, f) != 4) return "no directory count";
    int count = get_Le32(word);
    if (count < 0) return "negative directory count";
    if ((dat_Length - 4) / (long)sizeof(DatEntry) < count) return "directory longer than the file";
    size_t bytes = (size_t)count * sizeof(DatEntry);
    unsigned char* raw = (unsigned char*)plg_Alloc(bytes);
    if (fread(raw, 1, bytes, f) != bytes) {
        free(raw);
        return "directory cannot be read";
    }
    free(dat_Files);
    dat_Files = (DatEntry*)plg_Alloc(bytes);
    for (int i = 0; i < count; i++) {
        dat_Files[i].offset = get_Le32(raw + i * sizeof(DatEntry));
        memcpy(dat_Files[i].name, raw + i * sizeof(DatEntry) + 4, sizeof dat_Files[i].name);
    }
    free(raw);
    dat_Size = count;
    dat_DirEnd = 4 + (long)bytes;
    return nullptr;
}

static int init_Pack(const char* name)
{
    static_assert(sizeof(DatEntry) == 20, "directory entries are 20 bytes in the file");
    if (strlen(name) >= sizeof dat_FileName) plg_Fatal("data pack name '%s' is too long", name);
    strcpy(dat_FileName, name);
    FILE* f = pack_Open();
    printf(" -> dat_InitFileSystem(name=%s);\n", name);
    if (!f) plg_Fatal("cannot open data pack '%s'", name);
    const char* fault = read_Directory(f);
    fclose(f);
    if (fault) plg_Fatal("data pack '%s' is damaged: %s", name, fault);
    return 1;
}

int dat_Init(const char* name)
{
    dat_Bytes = nullptr;
    return init_Pack(name);
}

int dat_InitMemory(const char* name, const void* bytes, long size)
{
    dat_Bytes = bytes;
    dat_ByteCount = size;
    return init_Pack(name);
}

// An entry's name is its bytes up to the first NUL, or all 16 bytes.
static bool name_Equal(const char* folded, const DatEntry& e)
{
    size_t n = strnlen(e.name, sizeof e.name);
    return strlen(folded) == n && memcmp(folded, e.name, n) == 0;
}

// The entry for `name`, or null; an entry pointing outside the member area counts as absent.
static const DatEntry* dat_Find(const char* name)
{
    char folded[256];
    size_t n = strnlen(name, sizeof folded);
    if (n == sizeof folded) return nullptr;   // longer than any stored name
    for (size_t i = 0; i <= n; i++) {
        char c = name[i];
        folded[i] = (c >= 'A' && c <= 'Z') ? (char)(c + 32) : c;
    }
    for (int i = 0; i < dat_Size; i++) {
        if (!name_Equal(folded, dat_Files[i])) continue;
        long at = dat_Files[i].offset;
        return (at < dat_DirEnd || at > dat_Length) ? nullptr : &dat_Files[i];
    }
    return nullptr;
}

FILE* dat_OpenFile(const char* name)
{
    const DatEntry* e = dat_Find(name);
    if (!e) return nullptr;
    FILE* f = pack_Open();
    if (!f) return nullptr;
    if (fseek(f, e->offset, SEEK_SET) != 0) {
        fclose(f);
        return nullptr;
    }
    return f;
}

int dat_GetOffset(const char* name)
{
    const DatEntry* e = dat_Find(name);
    return e ? e->offset : 0;
}

int dat_NextOffset(int offset)
{
    int next = 0;
    for (int i = 0; i < dat_Size; i++) {
        int at = dat_Files[i].offset;
        if (at > offset && (next == 0 || at < next)) next = at;
    }
    return next;
}
