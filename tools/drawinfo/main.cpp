// drawinfo [--json] FILE...: what each drawing holds (format, units, extents, layouts, layers, entity counts).
// drawinfo --objects FILE...: every object in handle order with its kind, owner and, for entities, their
// common properties and extents; two readers of one file compare line by line.
#include "kit/DrawingSummary.h"
#include "kit/db/Db.h"
#include "kit/HostAppServices.h"
#include "kit/dwf/DwfImporter.h"
#include "kit/dwg/DwgReader.h"
#include <cstdio>
#include <new>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>

namespace {

std::string handleOf(OdDbObjectId id) { return id.isNull() ? "0" : id.getHandle().ascii().toUtf8(); }

std::string nameOf(OdDbObjectId id) {
  auto r = id.openAs<OdDbSymbolTableRecord>();
  return r ? r->getName().toUtf8() : handleOf(id);
}

void dumpObjects(const OdDbDatabase& db, std::FILE* out) {
  std::vector<const OdDbStub*> stubs;
  for (const auto& s : db.slots()) if (s.object) stubs.push_back(&s);
  std::sort(stubs.begin(), stubs.end(), [](const OdDbStub* a, const OdDbStub* b) { return a->handle.value() < b->handle.value(); });
  for (const OdDbStub* s : stubs) {
    const OdDbObject& o = *s->object;
    std::fprintf(out, "%s %s owner %s%s", s->handle.ascii().toUtf8().c_str(), o.dxfName(), handleOf(o.ownerId()).c_str(), o.isErased() ? " erased" : "");
    if (o.hasXData()) std::fprintf(out, " xdata %zu", o.xData()->items().size());
    if (!o.extensionDictionary().isNull()) std::fprintf(out, " extdict %s", handleOf(o.extensionDictionary()).c_str());
    if (auto* r = dynamic_cast<const OdDbSymbolTableRecord*>(&o)) std::fprintf(out, " name \"%s\"", r->getName().toUtf8().c_str());
    if (o.isEntity()) {
      const auto& e = static_cast<const OdDbEntity&>(o);
      std::fprintf(out, " layer \"%s\" ltype \"%s\" color %d/%06X lw %d ltscale %.9g%s", nameOf(e.layerId()).c_str(),
                   nameOf(e.linetypeId()).c_str(), int(e.color().colorMethod()), unsigned(e.color().rgb()), int(e.lineWeight()),
                   e.linetypeScale(), e.visibility() == OdDb::kInvisible ? " invisible" : "");
      OdGeExtents3d ext;
      if (e.getGeomExtents(ext) == eOk && ext.isValidExtents())
        std::fprintf(out, " extents %.9g,%.9g,%.9g %.9g,%.9g,%.9g", ext.minPoint().x, ext.minPoint().y, ext.minPoint().z,
                     ext.maxPoint().x, ext.maxPoint().y, ext.maxPoint().z);
      if (auto* t = dynamic_cast<const OdDbText*>(&e)) std::fprintf(out, " text \"%s\"", t->text.toUtf8().c_str());
      if (auto* t = dynamic_cast<const OdDbMText*>(&e)) std::fprintf(out, " text \"%s\"", t->contents.toUtf8().c_str());
      if (auto* r = dynamic_cast<const OdDbBlockReference*>(&e)) std::fprintf(out, " block %s", nameOf(r->blockRecord).c_str());
    }
    std::fputc('\n', out);
  }
}

}  // namespace

namespace {
int run(int argc, char** argv) {
  odRegisterDwgReader();
  odRegisterDwfImportModule();
  bool json = false, objects = false;
  int status = 0, files = 0;
  OdDbHostAppServices services;
  // The last drawing is left to the process exit, which frees it at once rather than object by object.
  OdDbDatabasePtr last;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--json") == 0) { json = true; continue; }
    if (std::strcmp(argv[i], "--objects") == 0) { objects = true; continue; }
    ++files;
    try {
      OdDbDatabasePtr db;
      try {
        db = services.readFile(OdString::fromUtf8(argv[i]));
      } catch (const OdError& e) {
        // A damaged drawing: report what recovery can read.
        OdDbAuditInfo audit;
        db = services.recoverFile(services.systemServices()->createFile(OdString::fromUtf8(argv[i])), &audit);
        std::fprintf(stderr, "%s: recovered: %s (%d problems)\n", argv[i], e.what(), audit.numErrors());
      }
      last = db;
      if (objects) {
        std::printf("%s\n", argv[i]);
        dumpObjects(*db, stdout);
        continue;
      }
      OdDrawingSummary s = OdDrawingSummary::of(*db);
      std::string out = json ? s.toJson(argv[i]) + "\n" : s.toText(argv[i]);
      std::fwrite(out.data(), 1, out.size(), stdout);
    } catch (const OdError& e) {
      std::fprintf(stderr, "%s: error: %s\n", argv[i], e.what());
      status = 1;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: error: %s\n", argv[i], e.what());
      status = 1;
    }
  }
  if (!files) {
    std::fprintf(stderr, "usage: drawinfo [--json | --objects] FILE...\n");
    return 2;
  }
  std::fflush(stdout);
  std::_Exit(status);
}

}  // namespace

int main(int argc, char** argv) {
  // Whatever runs out of memory past the kit's own checks ends the tool with a message, not an abort.
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("drawinfo: out of memory\n", stderr);
    return 1;
  }
}
