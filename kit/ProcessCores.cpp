/*
 * Counts the processors the process is allowed to use, falling back on the standard library's
 * figure when the platform gives no usable mask.
 */
#include "kit/ProcessCores.h"
#include <thread>
#if defined(_WIN32)
#include <windows.h>  // the process's affinity mask: the kit's one system call beside its GDI device
#elif defined(__linux__)
#include <sched.h>
#endif

unsigned odProcessCores() {
#if defined(_WIN32)
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    unsigned n = 0;
    // Each pass clears the lowest set bit: 1011 becomes 1010, 1000, then 0, giving 3.
    for (; process; process &= process - 1) ++n;
    return n;
  }
#elif defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return unsigned(n);
  }
#endif
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}
