// The host's side of the kit: system services (files) and host application services (file search,
// passwords, progress), and the reading entry points readFile, recoverFile and createDatabase.
#pragma once
#include "kit/AuditInfo.h"
#include "kit/StreamBuf.h"
#include "kit/db/DbDatabase.h"

namespace Oda {
enum FileShareMode { kShareDenyReadWrite = 0x10, kShareDenyWrite = 0x20, kShareDenyRead = 0x30, kShareDenyNo = 0x40 };
enum FileAccessMode : uint32_t { kFileRead = 0x80000000u, kFileWrite = 0x40000000u };
enum FileCreationDisposition { kCreateNew = 1, kCreateAlways = 2, kOpenExisting = 3, kOpenAlways = 4, kTruncateExisting = 5 };
}

class OdDbSystemServices {
public:
  virtual ~OdDbSystemServices() = default;
  // Opens a file for reading into a memory stream; throws OdError(eFileNotFound / eCantOpenFile).
  virtual OdStreamBufPtr createFile(const OdString& fileName, uint32_t accessMode = Oda::kFileRead,
                                    Oda::FileShareMode shareMode = Oda::kShareDenyNo,
                                    Oda::FileCreationDisposition disposition = Oda::kOpenExisting);
  // True when the file exists and allows the access asked for (read access is what the kit asks).
  virtual bool accessFile(const OdString& fileName, uint32_t accessMode = Oda::kFileRead);
};

class OdDbHostAppProgressMeter {
public:
  virtual ~OdDbHostAppProgressMeter() = default;
  virtual void start(const OdString& displayString = OdString()) { (void)displayString; }
  virtual void stop() {}
  virtual void meterProgress() {}
  virtual void setLimit(int max) { (void)max; }
};

class OdDbHostAppServices {
public:
  enum FindFileHint {
    kDefault = 0, kFontFile = 1, kCompiledShapeFile = 2, kTrueTypeFontFile = 3, kEmbeddedImageFile = 4,
    kXRefDrawing = 5, kPatternFile = 6, kARXApplication = 7, kFontMapFile = 8, kUnderlayFile = 9
  };
  virtual ~OdDbHostAppServices() = default;

  // The kit's own search: the name as given when it is readable, else next to the drawing; empty when not found.
  virtual OdString findFile(const OdString& fileName, OdDbDatabase* db = nullptr, FindFileHint hint = kDefault);
  // Asked for a protected drawing; false gives up.
  virtual bool getPassword(const OdString& dwgName, bool isXref, OdString& password) {
    (void)dwgName; (void)isXref; (void)password;
    return false;
  }
  virtual OdDbHostAppProgressMeter* newProgressMeter() { return &m_meter; }
  virtual OdDbSystemServices* systemServices() { return &m_system; }

  // TEXTFILL of the host: TrueType text of the drawings read through these services is drawn filled, else
  // outlined, whatever the drawing's own header says.
  bool getTEXTFILL() const { return m_textFill; }
  void setTEXTFILL(bool fill) { m_textFill = fill; }

  // Reads a DWG or DXF drawing; throws OdError for any failure or damage.
  OdDbDatabasePtr readFile(const OdString& fileName, bool allowCPConversion = false, bool partialLoad = false,
                           Oda::FileShareMode shareMode = Oda::kShareDenyNo, const OdString& password = OdString());
  OdDbDatabasePtr readFile(const OdStreamBufPtr& stream, bool allowCPConversion = false, bool partialLoad = false,
                           const OdString& password = OdString());
  // Reads a drawing held in memory (the automation memory-open methods).
  OdDbDatabasePtr readBuffer(const void* data, size_t size, const OdString& name = OdString());
  // Reads what can be read of a damaged drawing, reporting each problem to audit (which may be null).
  OdDbDatabasePtr recoverFile(const OdStreamBufPtr& stream, OdDbAuditInfo* audit = nullptr, const OdString& password = OdString());
  OdDbDatabasePtr createDatabase(bool defaultContents = true, OdDb::MeasurementValue m = OdDb::kEnglish);

private:
  OdDbHostAppProgressMeter m_meter;
  OdDbSystemServices m_system;
  bool m_textFill = true;
};

// Options of one read.
struct OdDbReadOptions {
  bool recover = false;              // tolerant: report problems to audit and go on
  OdDbAuditInfo* audit = nullptr;    // may be null
  OdDbHostAppServices* services = nullptr;
  OdString fileName;
};

// Reads DWG or DXF bytes (the format is detected). DWG needs a registered DWG reader.
OdDbDatabasePtr odReadDrawing(const uint8_t* data, size_t size, const OdDbReadOptions& options);

// The DWG reader lives in its own library; it registers itself here.
using OdDwgReaderFn = OdDbDatabasePtr (*)(const uint8_t* data, size_t size, const OdDbReadOptions& options);
void odSetDwgReader(OdDwgReaderFn fn);
OdDwgReaderFn odDwgReader();
