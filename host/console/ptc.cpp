// The X11-form console classes over the display core. A call that needs an
// open console on a closed one throws Error, which says so, rather than
// doing nothing.
#include "ptc.h"

#include <cstdio>
#include <cstdlib>

#include "display.h"

// snprintf keeps at most 255 characters of the message, always NUL-terminated.
Error::Error(const char* message)
{
    snprintf(text, sizeof text, "%s", message);
}

const char* Error::message() const
{
    return text;
}

void Error::report() const
{
    fprintf(stderr, "error: %s\n", text);
    exit(1);
}

Format::Format(int bits) : depth(bits) {}

int Format::bits() const
{
    return depth;
}

Palette::Palette() : words() {}

// Each word is masked to its low 24 bits, so a set top byte is dropped. Exactly 256 ints are read.
void Palette::load(const int* data)
{
    for (int i = 0; i < 256; i++) words[i] = (uint32_t)data[i] & 0xFFFFFF;
}

const uint32_t* Palette::data() const
{
    return words;
}

Key::Key(int code) : value(code) {}

int Key::code() const
{
    return value;
}

Console::Console() : opened(false) {}

Console::~Console()
{
    close();
}

// opened is set only after dpy_Open succeeds, so a failed open leaves the console closed. pages is
// ignored.
void Console::open(const char* title, int width, int height, const Format& format, int)
{
    if (format.bits() != 8) throw Error("only 8-bit indexed consoles are supported");
    if (opened) throw Error("the console is already open");
    if (!dpy_Open(title, width, height)) throw Error(dpy_Error());
    opened = true;
}

// On a closed console this is a no-op, which lets the destructor call it unconditionally.
void Console::close()
{
    if (!opened) return;
    dpy_Close();
    opened = false;
}

// The open check comes before the format check, so a closed console reports that first. pitch lets
// source rows be wider than width, and the conversion uses the palette passed here, since Console
// stores none.
void Console::load(const void* pixels, int width, int height, int pitch, const Format& format, const Palette& palette)
{
    if (!opened) throw Error("load on a console that is not open");
    if (format.bits() != 8) throw Error("only 8-bit indexed frames are supported");
    dpy_Load((const uint8_t*)pixels, width, height, pitch, palette.data());
}

void Console::update()
{
    if (!opened) throw Error("update on a console that is not open");
    dpy_Update();
}

bool Console::key()
{
    if (!opened) throw Error("key on a console that is not open");
    return dpy_KeyWaiting() != 0;
}

Key Console::read()
{
    if (!opened) throw Error("read on a console that is not open");
    return Key(dpy_ReadKey());
}
