#include "kit/HostAppServices.h"
#include "kit/dxf/DxfReader.h"
#include <cstring>

OdDbDatabasePtr odReadDrawing(const uint8_t* data, size_t size, const OdDbReadOptions& options) {
  if (!data && size) throw OdError(eInvalidInput, "no data");
  OdDbDatabasePtr db;
  if (size >= 6 && std::memcmp(data, "AC10", 4) == 0 && data[4] >= '0' && data[4] <= '9') {
    OdDwgReaderFn fn = odDwgReader();
    if (!fn) throw OdError(eUnsupportedFormat, "DWG reading is not available");
    db = fn(data, size, options);
    if (db && db->originalFileFormat().empty()) db->setOriginalFileFormat("DWG");
  } else {
    db = odReadDxf(data, size, options);
  }
  if (db) {
    db->setFilename(options.fileName);
    db->setAppServices(options.services);
  }
  return db;
}
