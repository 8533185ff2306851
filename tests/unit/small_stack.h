// Runs a function on a thread whose stack is as small as the main thread's
// of a Win32 program (1 MB): work whose stack depth grows with its input
// overflows there at sizes that the 8 MB of a Linux main thread may still hold.
#pragma once

#include <pthread.h>

#include <functional>

inline void run_On_Small_Stack(const std::function<void()>& f)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 1 << 20);
    pthread_t thread;
    auto body = [](void* p) -> void* {
        (*(const std::function<void()>*)p)();
        return nullptr;
    };
    if (pthread_create(&thread, &attr, body, (void*)&f) != 0) abort();
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}
