// The Win32 runtime library's calls that the Win32-style programs use, over
// POSIX: folders, sleeping, low-level binary file access and the clock.
// The runtime's clock counts wall time in milliseconds since the process
// started (not processor time), from a monotonic source.
#pragma once

#include <ctime>

constexpr int _O_RDONLY = 0;
constexpr int _O_BINARY = 0x8000;    // no conversion of line ends; POSIX never converts

int _chdir(const char* path);        // 0, or -1
void _sleep(unsigned long milliseconds);
int _open(const char* path, int flags);     // _O_RDONLY, optionally | _O_BINARY; -1 on failure
long _lseek(int fd, long offset, int origin);
int _read(int fd, void* buffer, unsigned count);
int _close(int fd);

namespace crtdll {
clock_t clock();                     // milliseconds since the process started
}
