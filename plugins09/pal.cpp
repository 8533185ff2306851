// Palette loading. The file's components are kept as they are, even above
// 63: the display glue limits them when it builds the console's palette.
#include "pal.h"

#include <cstring>

#include "dat.h"
#include "fatal.h"
#include "morvek.h"

int pal_Read(FILE* f, GfxPal* pal)
{
    memset(pal, 0, sizeof *pal);
    int n = 0;
    for (auto& entry : pal->rgb)
        for (unsigned char& c : entry) {
            int v = fgetc(f);
            if (v == EOF) return n;
            c = (unsigned char)v;
            n++;
        }
    return n;
}

GfxPal* pal_Load(const char* name)
{
    FILE* f = dat_OpenFile(name);
    if (!f) plg_Quit(" Error: file '%s' not found !\n", name);
    GfxPal* pal = (GfxPal*)plg_Alloc(sizeof(GfxPal));
    pal_Read(f, pal);
    fclose(f);
    return pal;
}
