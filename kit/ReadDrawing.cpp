/*
 * Chooses a reader from the first bytes of a drawing: the registered DWG reader, the DWF import
 * module, or the DXF reader for the rest. Whichever ran, the resulting database then gets the file
 * name and host services from the options. The public entry wraps all this so that allocation
 * failures surface as OdError.
 */
#include "kit/DbImporter.h"
#include "kit/HostAppServices.h"
#include "kit/RxModule.h"
#include "kit/dxf/DxfReader.h"
#include <cstring>

namespace {

bool looksLikeDwf(const uint8_t* data, size_t size) { return size >= 12 && std::memcmp(data, "(DWF V", 6) == 0; }

// DWF files go through the DWF import module when one is registered: a new database filled by it.
OdDbDatabasePtr importDwf(const uint8_t* data, size_t size, const OdDbReadOptions& options) {
  OdRxModulePtr module = odrxLoadModule(L"TD_Dwf7Import", true);
  // A module that is not registered and one whose object is no OdDbImporter both leave this null,
  // so they share one error.
  OdDbImporterPtr importer = module ? odCast<OdDbImporter>(module->create()) : OdDbImporterPtr();
  if (!importer) throw OdError(eUnsupportedFormat, "DWF import is not available");
  OdDbDatabasePtr db = OdDbDatabase::createWithDefaults(OdDb::kEnglish);
  db->setAppServices(options.services);
  db->setFilename(options.fileName);
  importer->setProperty(L"Database", db);
  importer->setProperty(L"DwfPath", options.fileName);
  importer->setProperty(L"ImportW3d", true);
  importer->importBytes(data, size);
  return db;
}

OdDbDatabasePtr readDrawing(const uint8_t* data, size_t size, const OdDbReadOptions& options) {
  // Null with size 0 passes; the size tests below then keep memcmp off the pointer, and the DXF
  // reader gets the empty input.
  if (!data && size) throw OdError(eInvalidInput, "no data");
  OdDbDatabasePtr db;
  if (size >= 6 && std::memcmp(data, "AC10", 4) == 0 && data[4] >= '0' && data[4] <= '9') {
    OdDwgReaderFn fn = odDwgReader();
    if (!fn) throw OdError(eUnsupportedFormat, "DWG reading is not available");
    db = fn(data, size, options);
    // A format already recorded by the reader is kept.
    if (db && db->originalFileFormat().empty()) db->setOriginalFileFormat("DWG");
  } else if (looksLikeDwf(data, size)) {
    db = importDwf(data, size, options);
  } else {
    db = odReadDxf(data, size, options);
  }
  if (db) {
    db->setFilename(options.fileName);
    db->setAppServices(options.services);
  }
  return db;
}

}  // namespace

OdDbDatabasePtr odReadDrawing(const uint8_t* data, size_t size, const OdDbReadOptions& options) {
  return odGuardMemory("the drawing needs more memory than is free", [&] { return readDrawing(data, size, options); });
}
