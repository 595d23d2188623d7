// What bench and render share when they measure: the peak memory of the process, and the view moves of
// the redraw frames.
#pragma once
#include "kit/gs/GsView.h"
#include <cstdio>
#ifdef _WIN32
#include <windows.h>
#define PSAPI_VERSION 2
#include <psapi.h>
#include "framework/SmallBlockHeap.h"
#else
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace benchsupport {

// Peak memory of the process so far in megabytes: the working set on Windows, the resident set elsewhere;
// negative when the platform does not tell.
inline double peakMegabytes() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS pmc = {};
  pmc.cb = sizeof pmc;
  return GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc) ? pmc.PeakWorkingSetSize / 1048576.0 : -1;
#else
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss / 1024.0;
#endif
}

// What the process holds now, in megabytes: the working set (natively the resident set), the private bytes
// (Windows only) and the heap in use (on Windows the system heaps' blocks in use, the committed slabs of the
// programs' small-block operator new and its blocks with pages of their own). Negative where the platform does not
// tell.
struct MemoryNow {
  double resident = -1, privateBytes = -1, heapInUse = -1;
};

inline MemoryNow memoryNow() {
  MemoryNow m;
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS pmc = {};
  pmc.cb = sizeof pmc;
  if (GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc)) m.resident = pmc.WorkingSetSize / 1048576.0;
  // Private bytes as the committed private regions of the address space: Wine reports no PrivateUsage.
  size_t committed = 0;
  MEMORY_BASIC_INFORMATION mbi;
  for (const char* p = nullptr; VirtualQuery(p, &mbi, sizeof mbi) == sizeof mbi; p = static_cast<const char*>(mbi.BaseAddress) + mbi.RegionSize) {
    if (mbi.State == MEM_COMMIT && mbi.Type == MEM_PRIVATE) committed += mbi.RegionSize;
    if (static_cast<const char*>(mbi.BaseAddress) + mbi.RegionSize <= p) break;
  }
  m.privateBytes = committed / 1048576.0;
  // The blocks in use of every heap of the process (the runtime's malloc has a heap of its own).
  HANDLE heaps[64];
  const DWORD count = GetProcessHeaps(64, heaps);
  if (count > 0 && count <= 64) {
    size_t inUse = 0;
    for (DWORD i = 0; i < count; ++i) {
      if (!HeapLock(heaps[i])) continue;
      PROCESS_HEAP_ENTRY e = {};
      while (HeapWalk(heaps[i], &e))
        if (e.wFlags & PROCESS_HEAP_ENTRY_BUSY) inUse += e.cbData;
      HeapUnlock(heaps[i]);
    }
    m.heapInUse = (inUse + SmallBlockHeapBytes() + OwnPagesBlockBytes()) / 1048576.0;
  }
#else
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    long pages = 0, residentPages = 0;
    if (std::fscanf(f, "%ld %ld", &pages, &residentPages) == 2) m.resident = residentPages * (sysconf(_SC_PAGESIZE) / 1048576.0);
    std::fclose(f);
  }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  const struct mallinfo2 mi = mallinfo2();
  m.heapInUse = double(mi.uordblks + mi.hblkhd) / 1048576.0;
#endif
#endif
  return m;
}

// Frame i of a redraw run: zooming, panning and rolling in turn, each undone three frames later.
inline void moveForFrame(OdGsView* v, int i) {
  const bool back = (i / 3) % 2 != 0;
  switch (i % 3) {
    case 0: v->zoom(back ? 1 / 1.1 : 1.1); break;
    case 1: v->dolly(v->fieldWidth() * (back ? -0.05 : 0.05), 0, 0); break;
    default: v->roll(back ? -0.1 : 0.1); break;
  }
}

}  // namespace benchsupport
