// What bench and render share when they measure: the peak memory of the process, and the view moves of
// the redraw frames.
#pragma once
#include "kit/gs/GsView.h"
#ifdef _WIN32
#include <windows.h>
#define PSAPI_VERSION 2
#include <psapi.h>
#else
#include <sys/resource.h>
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
