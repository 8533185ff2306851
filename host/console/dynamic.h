// The console library in its Windows dynamic-wrapper form: ptc::DynamicConsole,
// ptc::DynamicSurface, ptc::DynamicError and the format, palette and key
// objects, on the same display core as the X11 form. A surface is an 8-bit
// buffer whose lock returns the same address for the surface's whole life;
// copying it to the console shows it through the console's palette,
// stretched to the console's size. Errors are thrown as ptc::DynamicError.
#pragma once

#include <cstdint>

namespace ptc {

class DynamicError {
public:
    explicit DynamicError(const char* message);
    const char* message() const;
    [[noreturn]] void report() const;   // "error: <message>" on standard error, exit code 1

private:
    char text[256];
};

class DynamicFormat {
public:
    explicit DynamicFormat(int bits);   // 8: indexed pixels, the only format taken
    int bits() const;

private:
    int depth;
};

class DynamicPalette {
public:
    DynamicPalette();                   // all entries black
    void load(const int* words);        // 256 words 0x00RRGGBB
    const uint32_t* data() const;

private:
    uint32_t words[256];
};

class DynamicKey {
public:
    explicit DynamicKey(int code);
    int code() const;                   // Escape 27, Space 32, digits and capitals as characters

private:
    int value;
};

class DynamicConsole {
public:
    DynamicConsole();
    ~DynamicConsole();                  // closes the console when it is still open
    void open(const char* title, int width, int height, const DynamicFormat& format, int pages = 0);
    void close();
    void update();                      // shows what the last surface copy put on the console
    bool key();                         // a key is waiting; never blocks
    DynamicKey read();                  // takes the waiting key (waits for one)
    void palette(const DynamicPalette& palette);
    bool opened() const;
    const uint32_t* palette_Words() const;

private:
    bool is_open;
    DynamicPalette colours;
};

class DynamicSurface {
public:
    DynamicSurface(int width, int height, const DynamicFormat& format);   // pixels cleared to 0
    virtual ~DynamicSurface();
    virtual void copy(DynamicConsole& console);   // the whole surface onto the whole console
    virtual void* lock();                          // the pixels; the same address every time
    virtual void unlock();
    virtual void palette(const DynamicPalette& palette);
    int width() const;
    int height() const;

private:
    uint8_t* pixels;
    int w, h;
    bool locked;
    DynamicPalette colours;
};

}  // namespace ptc
