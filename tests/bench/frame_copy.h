// What the show benchmarks measure a frame against: the wall time of plain
// copies of a frame of the same size.
#pragma once

#include <chrono>
#include <cstring>
#include <vector>

inline double seconds_Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The cost of `frames` plain copies of a w by h frame.
inline double copy_Seconds(int w, int h, int frames)
{
    std::vector<unsigned char> a((size_t)w * h, 1), b((size_t)w * h);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; i++) {
        a[i % a.size()] = (unsigned char)i;
        memcpy(b.data(), a.data(), a.size());
    }
    volatile unsigned char sink = b[0];
    (void)sink;
    return seconds_Since(start);
}
