// drawinfo [--json] FILE...: what each drawing holds (format, units, extents, layouts, layers, entity counts).
#include "kit/DrawingSummary.h"
#include "kit/HostAppServices.h"
#include "kit/dwf/DwfImporter.h"
#include "kit/dwg/DwgReader.h"
#include <cstdio>
#include <cstring>
#include <string>

// Returns 0 when every file could be reported, 1 when at least one failed, and 2 when no file was
// named. A recovered drawing does not count as a failure.
int main(int argc, char** argv) {
  odRegisterDwgReader();
  odRegisterDwfImportModule();
  bool json = false;
  int status = 0, files = 0;
  OdDbHostAppServices services;
  for (int i = 1; i < argc; ++i) {
    // Takes effect from its place on the command line, so files named before it are still reported
    // as text.
    if (std::strcmp(argv[i], "--json") == 0) { json = true; continue; }
    ++files;
    try {
      OdDbDatabasePtr db;
      try {
        db = services.readFile(OdString::fromUtf8(argv[i]));
      } catch (const OdError& e) {
        // A damaged drawing: report what recovery can read.
        OdDbAuditInfo audit;
        // If recovery throws as well, the error leaves this handler and reaches the outer catch,
        // which reports the file as failed.
        db = services.recoverFile(services.systemServices()->createFile(OdString::fromUtf8(argv[i])), &audit);
        std::fprintf(stderr, "%s: recovered: %s (%d problems)\n", argv[i], e.what(), audit.numErrors());
      }
      OdDrawingSummary s = OdDrawingSummary::of(*db);
      std::string out = json ? s.toJson(argv[i]) + "\n" : s.toText(argv[i]);
      std::fwrite(out.data(), 1, out.size(), stdout);
    } catch (const OdError& e) {
      std::fprintf(stderr, "%s: error: %s\n", argv[i], e.what());
      // The loop goes on to the next file, and the failure is remembered for the exit code.
      status = 1;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: error: %s\n", argv[i], e.what());
      status = 1;
    }
  }
  if (!files) {
    std::fprintf(stderr, "usage: drawinfo [--json] FILE...\n");
    return 2;
  }
  return status;
}
