// The dynamic-wrapper console classes over the display core. A call that
// needs an open console on a closed one, a lock of a locked surface and a
// copy of a locked surface throw DynamicError rather than doing something
// half-defined.
#include "dynamic.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display.h"

namespace ptc {

// Large enough for any console; keeps w * h far from overflowing.
constexpr long MAX_SURFACE_PIXELS = 16L << 20;

// snprintf keeps at most 255 characters and always ends text with NUL, so a longer message is cut
// short instead of overrunning the buffer.
DynamicError::DynamicError(const char* message)
{
    snprintf(text, sizeof text, "%s", message);
}

const char* DynamicError::message() const
{
    return text;
}

void DynamicError::report() const
{
    fprintf(stderr, "error: %s\n", text);
    exit(1);
}

DynamicFormat::DynamicFormat(int bits) : depth(bits) {}

int DynamicFormat::bits() const
{
    return depth;
}

DynamicPalette::DynamicPalette() : words() {}

// Only the low 24 bits of each word are kept: 0xFF123456 becomes 0x123456, and -1 becomes white
// 0xFFFFFF. data must hold 256 ints.
void DynamicPalette::load(const int* data)
{
    for (int i = 0; i < 256; i++) words[i] = (uint32_t)data[i] & 0xFFFFFF;
}

const uint32_t* DynamicPalette::data() const
{
    return words;
}

DynamicKey::DynamicKey(int code) : value(code) {}

int DynamicKey::code() const
{
    return value;
}

DynamicConsole::DynamicConsole() : is_open(false) {}

DynamicConsole::~DynamicConsole()
{
    close();
}

// The checks run as format, then already open, then display. is_open is set only after dpy_Open
// succeeds, so a failed open leaves the console closed and the destructor makes no dpy_Close. The
// page count is ignored.
void DynamicConsole::open(const char* title, int width, int height, const DynamicFormat& format, int)
{
    if (format.bits() != 8) throw DynamicError("only 8-bit indexed consoles are supported");
    if (is_open) throw DynamicError("the console is already open");
    if (!dpy_Open(title, width, height)) throw DynamicError(dpy_Error());
    is_open = true;
}

// On a closed console this does nothing, so the destructor may call it after an explicit close.
void DynamicConsole::close()
{
    if (!is_open) return;
    dpy_Close();
    is_open = false;
}

void DynamicConsole::update()
{
    if (!is_open) throw DynamicError("update on a console that is not open");
    dpy_Update();
}

bool DynamicConsole::key()
{
    if (!is_open) throw DynamicError("key on a console that is not open");
    return dpy_KeyWaiting() != 0;
}

DynamicKey DynamicConsole::read()
{
    if (!is_open) throw DynamicError("read on a console that is not open");
    return DynamicKey(dpy_ReadKey());
}

// The palette is read only when a surface is copied, so a change shows after the next copy and
// update.
void DynamicConsole::palette(const DynamicPalette& p)
{
    colours = p;
}

bool DynamicConsole::opened() const
{
    return is_open;
}

const uint32_t* DynamicConsole::palette_Words() const
{
    return colours.data();
}

DynamicSurface::DynamicSurface(int width, int height, const DynamicFormat& format)
    : pixels(nullptr), w(width), h(height), locked(false)
{
    if (format.bits() != 8) throw DynamicError("only 8-bit indexed surfaces are supported");
    // The size is checked in long before any byte count is formed. 4096 by 4096 is exactly 16 <<
    // 20 and passes, while 4097 by 4096 throws.
    if (width <= 0 || height <= 0 || (long)width * height > MAX_SURFACE_PIXELS)
        throw DynamicError("surface size out of range");
    pixels = (uint8_t*)calloc((size_t)width * height, 1);
    if (!pixels) throw DynamicError("out of memory for a surface");
}

DynamicSurface::~DynamicSurface()
{
    free(pixels);
}

// The rows are packed, so the pitch is w. dpy_Load converts through the console's palette at this
// call, and update must follow to show the frame.
void DynamicSurface::copy(DynamicConsole& console)
{
    if (locked) throw DynamicError("copy of a locked surface");
    if (!console.opened()) throw DynamicError("copy to a console that is not open");
    dpy_Load(pixels, w, h, w, console.palette_Words());
}

// lock and unlock must alternate. Between them, copy throws; the buffer holds width times height
// bytes, row after row.
void* DynamicSurface::lock()
{
    if (locked) throw DynamicError("the surface is already locked");
    locked = true;
    return pixels;
}

void DynamicSurface::unlock()
{
    if (!locked) throw DynamicError("unlock of a surface that is not locked");
    locked = false;
}

void DynamicSurface::palette(const DynamicPalette& p)
{
    colours = p;
}

int DynamicSurface::width() const
{
    return w;
}

int DynamicSurface::height() const
{
    return h;
}

}  // namespace ptc
