// Text construction in version 0.9: the font is a plain file opened with
// dat_OpenFile, relative to the scene's directory, and must hold every
// glyph record it announces. No keyword of this version builds a Text.
#include <cstdio>

#include "dat.h"
#include "text.h"

// Glyphs and text start empty, so that a plug-in whose construction was
// stopped can still be deleted with its scene.
Text::Text(Script* s, PlugIn* next) : Stream(s, next), glyphs{}, text(nullptr)
{
    char str[256], font[256];
    snprintf(str, sizeof str, "%s", s->str_Parse(" str="));
    snprintf(font, sizeof font, "%s", s->str_Parse(" font="));
    plg_Printf(" \376 %s:%s ", s->label, s->type);
    plg_Printf("-> (%s)='%s'\n", font, str);
    FILE* f = dat_OpenFile(font);
    if (!f) Script::Error("font '%s' not found", font);
    int ok = text_ReadFont(f, -1, &blank, &height, widths, glyphs);
    fclose(f);
    if (!ok) Script::Error("font '%s' is shorter than its glyphs", font);
    keep_Text(str);
    read_Inputs(s);
}
