// The console library in its X11 form: Console, Format, Palette, Key and
// Error, as the Linux display glue uses them. One console at a time; it
// shows 8-bit indexed frames through a palette, stretched to its size.
// Opening throws Error; Error::report prints "error: <message>" on the
// standard error stream and ends the program with exit code 1.
#pragma once

#include <cstdint>

class Error {
public:
    explicit Error(const char* message);
    const char* message() const;
    [[noreturn]] void report() const;

private:
    char text[256];
};

class Format {
public:
    explicit Format(int bits);   // 8: indexed pixels, the only format a console takes
    int bits() const;

private:
    int depth;
};

class Palette {
public:
    Palette();                        // all entries black
    void load(const int* words);      // 256 words 0x00RRGGBB
    const uint32_t* data() const;

private:
    uint32_t words[256];
};

class Key {
public:
    explicit Key(int code);
    int code() const;                 // Escape 27, Space 32, digits and capitals as characters

private:
    int value;
};

class Console {
public:
    Console();
    ~Console();                       // closes the console when it is still open
    void open(const char* title, int width, int height, const Format& format, int pages = 0);
    void close();
    // Converts an indexed frame through `palette` onto the whole console.
    void load(const void* pixels, int width, int height, int pitch, const Format& format, const Palette& palette);
    void update();                    // makes the loaded frame visible
    bool key();                       // a key is waiting; never blocks
    Key read();                       // takes the waiting key (waits for one)

private:
    bool opened;
};
