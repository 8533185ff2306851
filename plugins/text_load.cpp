// Text construction in version 0.7: the font is a member of the data pack,
// read no further than where the next member begins; one that ends early is
// refused. The text and its width are fixed here, once.
#include <cstring>

#include "dat.h"
#include "text.h"

// Bytes the member may take: up to the next member's start, or -1 (to the end).
static long member_Limit(const char* name)
{
    int at = dat_GetOffset(name);
    int next = dat_NextOffset(at);
    return next ? (long)next - at : -1;
}

Text::Text(Script* s, PlugIn* next) : Stream(s, next)
{
    char str[256], font[256];
    strcpy(str, s->str_Parse(" str="));
    strcpy(font, s->str_Parse(" font="));
    plg_Printf(" -> %s:%s(%s) ", s->label, s->type, s->params);
    plg_Printf("-> (%s)='%s'\n", font, str);
    FILE* f = dat_OpenFile(font);
    if (!f) Script::Error("font '%s' not found", font);
    int ok = text_ReadFont(f, member_Limit(font), &blank, &height, widths, glyphs);
    fclose(f);
    if (!ok) Script::Error("font '%s' is shorter than its glyphs", font);
    keep_Text(str);
    read_Inputs(s);
}
