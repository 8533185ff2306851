// The silent output's thread: it pulls one chunk, then sleeps until the
// time at which the frames pulled so far have been played. A thread that
// wakes late pulls the chunks it owes at once, so positions keep to the
// clock on a busy machine (SDL's own silent driver sleeps a chunk's length
// after each one and falls behind).
#include "silent.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

static std::thread* worker;   // never destroyed while running: silent_Close joins it
static std::mutex lock;
static std::atomic<bool> running, quit;

static void silent_Loop(SilentPull pull, int rate, int chunk)
{
    std::vector<int16_t> out((size_t)chunk * 2);
    Clock::time_point start = Clock::now();
    long long frames = 0;
    while (!quit) {
        if (!running) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            start = Clock::now();
            frames = 0;
            continue;
        }
        {
            std::lock_guard<std::mutex> hold(lock);
            pull(out.data(), chunk);
        }
        frames += chunk;
        std::this_thread::sleep_until(start + std::chrono::nanoseconds(frames * 1000000000LL / rate));
    }
}

void silent_Open(SilentPull pull, int rate, int chunk)
{
    if (worker) return;
    running = false;
    quit = false;
    worker = new std::thread(silent_Loop, pull, rate, chunk);
}

void silent_Close()
{
    if (!worker) return;
    quit = true;
    worker->join();
    delete worker;
    worker = nullptr;
}

void silent_Run(int on)
{
    running = on != 0;
}

void silent_Lock()
{
    lock.lock();
}

void silent_Unlock()
{
    lock.unlock();
}
