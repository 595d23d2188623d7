// bench FILE [N]: reads a drawing N times from memory and reports the speed and the peak memory.
// bench --picture FILE [N]: the road from the file to the first picture at 1920x1080 (read, set up the
//   views, zoom to the extents, vectorise and draw), then N redraws, as the control goes after an open.
// bench --dwg FILE... [--objects N]: reads each DWG from memory until about N objects (48,000) have been
//   decoded and reports the rate per file and release layout.
// bench --dwg-drawing FILE... [--objects N]: builds the benchmark drawing of each DWG (its entities repeated
//   until it holds N objects, 48,000 by default, in its own release layout), reads it from memory and reports
//   the rate per release layout.
// bench --make-dwg SOURCE.dwg OUT.dwg [N]: writes that benchmark drawing.
// bench --write-plan OUT.dxf MEGABYTES: writes the benchmark plan (as make_bench_dxf.py, quickly).
// Run one mode per process: the peak memory is the process's.
#include "BenchDwg.h"
#include "BenchPlan.h"
#include "BenchSupport.h"
#include "kit/DrawingSummary.h"
#include "kit/HostAppServices.h"
#include "kit/dwf/DwfImporter.h"
#include "kit/dwg/DwgReader.h"
#include "kit/gs/AbstractViewPE.h"
#include "kit/gs/DbGsManager.h"
#include "kit/gs/GiShxFont.h"
#include "kit/gs/GsPalette.h"
#include "kit/gs/GsRasterDevice.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

long peakKilobytes() { return long(benchsupport::peakMegabytes() * 1024); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

OdStreamBufPtr loadFile(OdDbHostAppServices& services, const char* name) {
  try {
    return services.systemServices()->createFile(OdString::fromUtf8(name));
  } catch (const OdError& e) {
    std::fprintf(stderr, "%s: error: %s\n", name, e.what());
    return OdStreamBufPtr();
  }
}

size_t topLevelEntities(const OdDbDatabase& db) {
  size_t n = 0;
  for (const auto& l : OdDrawingSummary::of(db).layouts) for (const auto& [k, v] : l.entities) n += size_t(v);
  return n;
}

int readRounds(const char* name, int rounds) {
  OdDbHostAppServices services;
  OdStreamBufPtr file = loadFile(services, name);
  if (!file) return 1;
  const double mb = double(file->length()) / (1024.0 * 1024.0);
  const long baseKb = peakKilobytes();
  double best = 1e300, total = 0;
  std::vector<double> times;
  size_t entities = 0;
  benchsupport::MemoryNow before, after;
  for (int i = 0; i < rounds; ++i) {
    if (i == 0) before = benchsupport::memoryNow();
    auto t0 = Clock::now();
    OdDbDatabasePtr db;
    try {
      db = services.readBuffer(file->data(), size_t(file->length()), OdString::fromUtf8(name));
    } catch (const OdError& e) {
      std::fprintf(stderr, "%s: error: %s\n", name, e.what());
      return 1;
    }
    double s = secondsSince(t0);
    best = std::min(best, s);
    total += s;
    times.push_back(s);
    if (i == 0) {
      after = benchsupport::memoryNow();
      entities = topLevelEntities(*db);
    }
  }
  long peakKb = peakKilobytes();
  std::printf("file: %s (%.2f MB, %zu top-level entities)\n", name, mb, entities);
  // The median resists the odd slow round on a busy machine better than the mean.
  double med = median(times);
  std::printf("rounds: %d, best %.4f s (%.1f MB/s), median %.4f s (%.1f MB/s), mean %.4f s (%.1f MB/s)\n", rounds, best,
              mb / best, med, mb / med, total / rounds, mb * rounds / total);
  if (peakKb >= 0)
    std::printf("peak memory: %.1f MB in all (%.2f x the file), %.1f MB above the loaded file\n", peakKb / 1024.0,
                peakKb / 1024.0 / mb, (peakKb - baseKb) / 1024.0);
  // The first read's own memory, its database still alive: what a host pays beside the file it holds.
#ifdef _WIN32
  const char* residentName = "working set";
#else
  const char* residentName = "resident";
#endif
  const auto grown = [&](const char* what, double from, double to, bool first) {
    if (from < 0 || to < 0) return;
    std::printf(first ? "first read, database alive: %s +%.1f MB (%.2f x the file)" : ", %s +%.1f MB (%.2f x)", what, to - from,
                (to - from) / mb);
  };
  grown(residentName, before.resident, after.resident, true);
  grown("private bytes", before.privateBytes, after.privateBytes, false);
  grown("heap in use", before.heapInUse, after.heapInUse, false);
  std::printf("\n");
  return 0;
}

// One open as the control does it: the file read from disk, the views of the active layout, the
// extents, the first update; then redraws that zoom, pan and roll in turn.
int picture(const char* name, int redraws) {
  const long w = 1920, h = 1080;
  auto t0 = Clock::now();
  OdDbHostAppServices services;
  OdGiShxFontCache::setHostServices(&services);
  OdDbDatabasePtr db;
  try {
    db = services.readFile(OdString::fromUtf8(name));
  } catch (const OdError& e) {
    std::fprintf(stderr, "%s: error: %s\n", name, e.what());
    return 1;
  }
  const double readS = secondsSince(t0);
  const long readKb = peakKilobytes();
  auto t1 = Clock::now();
  auto ctx = OdGiContextForDbDatabase::createObject();
  ctx->setDatabase(db.get());
  ctx->enableGsModel(true);
  const ODCOLORREF bg = odcmColorOfIndex(7);
  ctx->setPaletteBackground(bg);
  OdSmartPtr<OdGsRasterDevice> device = odMake<OdGsRasterDevice>();
  OdGsDevicePtr layoutDevice = OdDbGsManager::setupActiveLayoutViews(device.get(), ctx.get());
  if (!layoutDevice || device->numViews() == 0) {
    std::fprintf(stderr, "%s: no layout to show\n", name);
    return 1;
  }
  device->setBackgroundColor(bg);
  device->setLogicalPalette(odcmAcadPalette(bg), 256);
  device->onSize(OdGsDCRect(OdGsDCPoint(0, h), OdGsDCPoint(w, 0)));
  OdAbstractViewPEPtr(device->viewAt(0))->zoomExtents(device->viewAt(0), nullptr, 1.02);
  const double setupS = secondsSince(t1);
  auto t2 = Clock::now();
  device->update();
  const double firstS = secondsSince(t2);
  const double totalS = secondsSince(t0);
  const long firstKb = peakKilobytes();

  std::vector<double> frames;
  for (int i = 0; i < redraws; ++i) {
    benchsupport::moveForFrame(device->viewAt(0), i);
    auto f0 = Clock::now();
    device->update();
    frames.push_back(secondsSince(f0));
  }
  const long peakKb = peakKilobytes();
  const double mb = double(services.systemServices()->createFile(OdString::fromUtf8(name))->length()) / (1024.0 * 1024.0);
  const auto& list = ctx->displayList(device->viewAt(0)->block());
  std::printf("file: %s (%.2f MB, %zu top-level entities)\n", name, mb, topLevelEntities(*db));
  std::printf("open to first picture %ldx%ld: %.4f s (read %.4f s, views and extents %.4f s, vectorise and draw %.4f s)\n", w, h,
              totalS, readS, setupS, firstS);
  std::printf("display list: %zu entities, %zu primitives, %zu points, %zu block instances sharing %zu primitives, %.1f MB\n",
              list.entities.size(), list.primitives.size(), list.points.size(), list.instances.size(), list.blockPrimitives.size(),
              double(list.memoryBytes()) / (1024.0 * 1024.0));
  if (!frames.empty()) {
    double best = *std::min_element(frames.begin(), frames.end()), slowest = *std::max_element(frames.begin(), frames.end());
    std::printf("redraws: %d, best %.1f ms, median %.1f ms, slowest %.1f ms\n", redraws, best * 1e3, median(frames) * 1e3,
                slowest * 1e3);
  }
  if (peakKb >= 0)
    std::printf("peak memory: after reading %.1f MB (%.2f x the file), after the first picture %.1f MB (%.2f x), in all %.1f MB (%.2f x)\n",
                readKb / 1024.0, readKb / 1024.0 / mb, firstKb / 1024.0, firstKb / 1024.0 / mb, peakKb / 1024.0,
                peakKb / 1024.0 / mb);
  // What the process exit frees anyway is not freed one object at a time.
  std::fflush(stdout);
  std::_Exit(0);
}

const char* releaseLayout(const std::string& acadver) {
  if (acadver <= "AC1015") return "R13-R2000";
  if (acadver == "AC1018") return "2004";
  if (acadver == "AC1021") return "2007";
  return "2010+";
}

// Best of `rounds` reads of a DWG from memory, in seconds; the object count and release of the first.
double bestDwgRead(OdDbHostAppServices& services, const uint8_t* data, size_t size, const char* name, size_t rounds,
                   size_t& objects, std::string& acadver) {
  double best = 1e300;
  for (size_t i = 0; i < rounds; ++i) {
    auto t0 = Clock::now();
    OdDbDatabasePtr d = services.readBuffer(data, size, OdString::fromUtf8(name));
    best = std::min(best, secondsSince(t0));
    if (i == 0) {
      objects = std::max<size_t>(1, d->numObjects());
      acadver = d->getACADVER();
    }
  }
  return best;
}

void printRateHeading() {
  std::printf("%-40s %-10s %9s %8s %10s %9s %9s %12s\n", "file", "layout", "KB", "objects", "best ms", "MB/s", "us/obj",
              "ms/48k obj");
}

void printRate(const char* name, const std::string& acadver, size_t size, size_t objects, double best) {
  std::printf("%-40s %-10s %9.1f %8zu %10.3f %9.1f %9.3f %12.1f\n", name, releaseLayout(acadver), size / 1024.0, objects,
              best * 1e3, double(size) / (1024.0 * 1024.0) / best, best / objects * 1e6, best / objects * 48000 * 1e3);
}

int dwgRates(const std::vector<const char*>& names, size_t objectGoal) {
  OdDbHostAppServices services;
  printRateHeading();
  for (const char* name : names) {
    OdStreamBufPtr file = loadFile(services, name);
    if (!file) return 1;
    const uint8_t* data = file->data();
    const size_t size = size_t(file->length());
    try {
      size_t objects = 0;
      std::string ver;
      bestDwgRead(services, data, size, name, 1, objects, ver);
      // Enough rounds for the goal's number of objects, in at least five rounds.
      const size_t rounds = std::max<size_t>(5, (objectGoal + objects - 1) / objects);
      printRate(name, ver, size, objects, bestDwgRead(services, data, size, name, rounds, objects, ver));
    } catch (const OdError& e) {
      std::fprintf(stderr, "%s: error: %s\n", name, e.what());
      return 1;
    }
  }
  return 0;
}

bool multiplyDwg(OdDbHostAppServices& services, const char* name, size_t objects, benchdwg::Drawing& out) {
  OdStreamBufPtr file = loadFile(services, name);
  if (!file) return false;
  try {
    out = benchdwg::multiply(file->data(), size_t(file->length()), objects);
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: cannot build the benchmark drawing: %s\n", name, e.what());
    return false;
  }
}

int dwgDrawingRates(const std::vector<const char*>& names, size_t objectGoal) {
  OdDbHostAppServices services;
  printRateHeading();
  for (const char* name : names) {
    benchdwg::Drawing d;
    if (!multiplyDwg(services, name, objectGoal, d)) return 1;
    try {
      size_t objects = 0;
      std::string ver;
      const double best = bestDwgRead(services, d.file.data(), d.file.size(), name, 7, objects, ver);
      printRate(name, ver, d.file.size(), objects, best);
    } catch (const OdError& e) {
      std::fprintf(stderr, "%s: the benchmark drawing does not read: %s\n", name, e.what());
      return 1;
    }
  }
  return 0;
}

int makeDwg(const char* source, const char* target, size_t objects) {
  OdDbHostAppServices services;
  benchdwg::Drawing d;
  if (!multiplyDwg(services, source, objects, d)) return 1;
  std::FILE* f = std::fopen(target, "wb");
  if (!f || std::fwrite(d.file.data(), 1, d.file.size(), f) != d.file.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "bench: cannot write %s\n", target);
    return 1;
  }
  std::printf("%s: %.2f MB, %zu objects (%zu entities added)\n", target, d.file.size() / (1024.0 * 1024.0), d.objects,
              d.copies);
  return 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: bench FILE [N] | bench --picture FILE [N] | bench --dwg FILE... [--objects N] | bench --dwg-drawing FILE... "
               "[--objects N] | bench --make-dwg SOURCE.dwg OUT.dwg [N] | bench --write-plan OUT.dxf MEGABYTES\n");
  return 2;
}

}  // namespace

namespace {
int run(int argc, char** argv) {
  odRegisterDwgReader();
  odRegisterDwfImportModule();
  if (argc < 2) return usage();
  if (std::strcmp(argv[1], "--picture") == 0) {
    if (argc < 3) return usage();
    return picture(argv[2], argc > 3 ? std::max(0, std::atoi(argv[3])) : 10);
  }
  if (std::strcmp(argv[1], "--write-plan") == 0) {
    if (argc < 4) return usage();
    if (benchplan::writePlan(argv[2], std::atof(argv[3]))) return 0;
    std::fprintf(stderr, "bench: cannot write %s\n", argv[2]);
    return 1;
  }
  if (std::strcmp(argv[1], "--make-dwg") == 0) {
    if (argc < 4) return usage();
    return makeDwg(argv[2], argv[3], argc > 4 ? size_t(std::max(1, std::atoi(argv[4]))) : 48000);
  }
  if (std::strcmp(argv[1], "--dwg") == 0 || std::strcmp(argv[1], "--dwg-drawing") == 0) {
    std::vector<const char*> names;
    size_t goal = 48000;
    for (int i = 2; i < argc; ++i) {
      if (std::strcmp(argv[i], "--objects") == 0 && i + 1 < argc) goal = size_t(std::max(1, std::atoi(argv[++i])));
      else names.push_back(argv[i]);
    }
    if (names.empty()) return usage();
    return std::strcmp(argv[1], "--dwg") == 0 ? dwgRates(names, goal) : dwgDrawingRates(names, goal);
  }
  return readRounds(argv[1], argc > 2 ? std::max(1, std::atoi(argv[2])) : 5);
}

}  // namespace

int main(int argc, char** argv) {
  // Whatever runs out of memory past the kit's own checks ends the tool with a message, not an abort.
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("bench: out of memory\n", stderr);
    return 1;
  }
}
