// bench FILE [N]: reads a drawing N times from memory and reports the speed and the peak memory.
#include "kit/DrawingSummary.h"
#include "kit/HostAppServices.h"
#include "kit/dwf/DwfImporter.h"
#include "kit/dwg/DwgReader.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#if !defined(_WIN32)
#include <sys/resource.h>
#endif

namespace {

// The value is a high-water mark that does not fall when memory is freed, and Linux gives it in
// kilobytes. Where it is not available, -1 tells main to leave the memory line out.
long peakKilobytes() {
#if !defined(_WIN32)
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
#else
  return -1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  odRegisterDwgReader();
  odRegisterDwfImportModule();
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench FILE [N]\n");
    return 2;
  }
  // Five rounds by default. Text that is not a number gives 0 from atoi, which is raised to 1, so
  // the divisions by the number of rounds hold.
  int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  OdDbHostAppServices services;
  OdStreamBufPtr file;
  try {
    file = services.systemServices()->createFile(OdString::fromUtf8(argv[1]));
  } catch (const OdError& e) {
    std::fprintf(stderr, "%s: error: %s\n", argv[1], e.what());
    return 1;
  }
  const double mb = double(file->length()) / (1024.0 * 1024.0);
  // Taken with the file open and before the first read, so the difference reported at the end
  // leaves out what was in use up to here.
  const long baseKb = peakKilobytes();
  double best = 1e300, total = 0;
  std::vector<double> times;
  size_t entities = 0;
  for (int i = 0; i < rounds; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    OdDbDatabasePtr db;
    try {
      db = services.readBuffer(file->data(), size_t(file->length()), OdString::fromUtf8(argv[1]));
    } catch (const OdError& e) {
      std::fprintf(stderr, "%s: error: %s\n", argv[1], e.what());
      return 1;
    }
    // The clock stops before the summary is built and before db is released at the end of the
    // round, so only the read is timed.
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    best = std::min(best, s);
    total += s;
    times.push_back(s);
    // All rounds read the same bytes, so the entities are counted once.
    if (i == 0) {
      auto sum = OdDrawingSummary::of(*db);
      for (const auto& l : sum.layouts) for (const auto& [k, v] : l.entities) entities += size_t(v);
    }
  }
  long peakKb = peakKilobytes();
  std::printf("file: %s (%.2f MB, %zu top-level entities)\n", argv[1], mb, entities);
  // The median resists the odd slow round on a busy machine better than the mean.
  std::sort(times.begin(), times.end());
  // Five rounds take the third time; four rounds take the mean of the second and third, so 1, 2, 3
  // and 10 give 2.5.
  double median = times.size() % 2 ? times[times.size() / 2] : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
  std::printf("rounds: %d, best %.4f s (%.1f MB/s), median %.4f s (%.1f MB/s), mean %.4f s (%.1f MB/s)\n", rounds, best,
              mb / best, median, mb / median, total / rounds, mb * rounds / total);
  if (peakKb >= 0)
    std::printf("peak memory: %.1f MB in all (%.2f x the file), %.1f MB above the loaded file\n", peakKb / 1024.0,
                peakKb / 1024.0 / mb, (peakKb - baseKb) / 1024.0);
  return 0;
}
