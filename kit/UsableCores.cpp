#include "kit/UsableCores.h"
#include <thread>
#if defined(_WIN32)
#include <cstdint>
// The two kernel32 entry points, declared here: the kit stays free of the Windows headers.
extern "C" __declspec(dllimport) void* __stdcall GetCurrentProcess();
extern "C" __declspec(dllimport) int __stdcall GetProcessAffinityMask(void* process, uintptr_t* processMask, uintptr_t* systemMask);
#elif defined(__linux__)
#include <sched.h>
#endif

unsigned odUsableCores() {
#if defined(_WIN32)
  uintptr_t process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process) {
    unsigned n = 0;
    for (; process; process &= process - 1) ++n;
    return n;
  }
#elif defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return unsigned(CPU_COUNT(&set));
#endif
  unsigned n = std::thread::hardware_concurrency();
  return n ? n : 1;
}
