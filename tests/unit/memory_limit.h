// Limits the address space of the calling process (a death test's child) to
// what it holds now and `more` bytes beside, so that an allocation test
// fails in milliseconds instead of filling the machine.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

inline void limit_Memory(unsigned long more)
{
    long pages = 0;
    if (FILE* f = fopen("/proc/self/statm", "r")) {
        if (fscanf(f, "%ld", &pages) != 1) pages = 0;
        fclose(f);
    }
    struct rlimit r;
    r.rlim_cur = r.rlim_max = (unsigned long)pages * sysconf(_SC_PAGESIZE) + more;
    setrlimit(RLIMIT_AS, &r);
}
