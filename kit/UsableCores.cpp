#include "kit/UsableCores.h"

#include <cstdint>
#include <thread>

#if defined(_WIN32)
// The two calls the kit needs of the platform, declared here to keep the kit free of its headers.
extern "C" __declspec(dllimport) void* __stdcall GetCurrentProcess();
extern "C" __declspec(dllimport) int __stdcall GetProcessAffinityMask(void* process, uintptr_t* processMask,
                                                                     uintptr_t* systemMask);
#elif defined(__linux__)
#include <sched.h>
#endif

unsigned odUsableCores() {
    unsigned cores = 0;
#if defined(_WIN32)
    uintptr_t processMask = 0, systemMask = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask))
        for (; processMask; processMask &= processMask - 1) ++cores;
#elif defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) cores = unsigned(CPU_COUNT(&set));
#endif
    if (!cores) cores = std::thread::hardware_concurrency();
    return cores ? cores : 1;
}
