// libFuzzer target: DWF packages and classic files through the importer, bare W2D and W3D streams
// through their readers. Any failure must be an OdError; crashes, hangs and leaks are findings.
#include "kit/OdError.h"
#include "kit/db/Db.h"
#include "kit/dwf/DwfImporter.h"
#include "kit/dwf/W2dReader.h"
#include "kit/dwf/W3dReader.h"
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OdDbDatabasePtr db = OdDbDatabase::createWithDefaults();
  try {
    if (size >= 6 && std::memcmp(data, "(DWF V", 6) == 0) {
      auto importer = odMake<DwfImporter>();
      importer->setProperty(L"Database", db);
      importer->setProperty(L"DwfPath", OdString(L"fuzz.dwf"));
      importer->setProperty(L"ImportW3d", true);
      importer->importBytes(data, size);
    } else if (size >= 8 && std::memcmp(data, ";; HSF V", 8) == 0) {
      W3dTarget target;
      target.database = db.get();
      target.blockId = db->getModelSpaceId();
      odReadW3d(data, size, target);
    } else {
      OdGeExtents3d ext;
      odW2dExtents(data, size, ext);
      W2dTarget target;
      target.database = db.get();
      target.blockId = db->getPaperSpaceId();
      odReadW2d(data, size, target, W2dImportOptions());
    }
    odDwfFinishDatabase(*db);
  } catch (const OdError&) {
  }
  return 0;
}
