// The runtime calls over POSIX. The clock's zero is taken while the program
// is loaded, before main, so it counts from the process start.
#include "crtdll.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

static long long monotonic_Ms()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

static const long long process_start = monotonic_Ms();

int _chdir(const char* path)
{
    return chdir(path) == 0 ? 0 : -1;
}

void _sleep(unsigned long milliseconds)
{
    timespec ts = {(time_t)(milliseconds / 1000), (long)(milliseconds % 1000) * 1000000};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

int _open(const char* path, int flags)
{
    if ((flags & ~_O_BINARY) != _O_RDONLY) {
        errno = EINVAL;
        return -1;
    }
    return open(path, O_RDONLY | O_CLOEXEC);
}

long _lseek(int fd, long offset, int origin)
{
    return (long)lseek(fd, offset, origin);
}

int _read(int fd, void* buffer, unsigned count)
{
    return (int)read(fd, buffer, count);
}

int _close(int fd)
{
    return close(fd);
}

namespace crtdll {
clock_t clock()
{
    return (clock_t)(monotonic_Ms() - process_start);
}
}
