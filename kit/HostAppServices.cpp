/*
 * Opens, finds and reads drawing files for the host program. Each reading route ends in
 * odReadDrawing with a pointer, a size and an options record that names this object as services.
 * Reading by file name opens a stream through systemServices() and hands it to the stream
 * overload, which shares bytesOfStream with recoverFile. The DWG reader is a function pointer kept
 * in a slot, to be set before it is asked for.
 */
#include "kit/HostAppServices.h"
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

std::FILE* openForRead(const OdString& name) {
#ifdef _WIN32
  return _wfopen(name.c_str(), L"rb");
#else
  return std::fopen(name.toUtf8().c_str(), "rb");
#endif
}

// A static inside the function is initialised by the time it is first used, so a reader can be
// registered during the program's start-up in any order. It is null until then.
OdDwgReaderFn& dwgReaderSlot() {
  static OdDwgReaderFn fn = nullptr;
  return fn;
}

}  // namespace

void odSetDwgReader(OdDwgReaderFn fn) { dwgReaderSlot() = fn; }
OdDwgReaderFn odDwgReader() { return dwgReaderSlot(); }

OdStreamBufPtr OdDbSystemServices::createFile(const OdString& fileName, uint32_t accessMode, Oda::FileShareMode,
                                              Oda::FileCreationDisposition disposition) {
  if ((accessMode & Oda::kFileWrite) || disposition != Oda::kOpenExisting)
    throw OdError(eNotImplemented, "the kit opens files for reading only");
  return OdFileBytesStream::open(fileName);
}

// Tests by really opening the file, so a file that exists but cannot be read gives false; write
// access is refused outright.
bool OdDbSystemServices::accessFile(const OdString& fileName, uint32_t accessMode) {
  if (accessMode & Oda::kFileWrite) return false;
  std::FILE* f = openForRead(fileName);
  if (!f) return false;
  std::fclose(f);
  return true;
}

OdString OdDbHostAppServices::findFile(const OdString& fileName, OdDbDatabase* db, FindFileHint) {
  if (fileName.isEmpty()) return OdString();
  if (systemServices()->accessFile(fileName)) return fileName;
  if (db) {
    OdString dwg = db->getFilename();
    // Both separators count, as drawings carry Windows paths to other systems too. With the
    // drawing C:\jobs\plan.dwg, a reference to D:\lib\logo.png is tried as C:\jobs\logo.png.
    int slash = std::max(dwg.reverseFind(L'/'), dwg.reverseFind(L'\\'));
    int nameStart = std::max(fileName.reverseFind(L'/'), fileName.reverseFind(L'\\')) + 1;
    // A drawing name without a folder offers no place to look, so the search ends with an empty
    // string.
    if (slash >= 0) {
      OdString cand = dwg.left(slash + 1) + fileName.mid(nameStart);
      if (systemServices()->accessFile(cand)) return cand;
    }
  }
  return OdString();
}

OdDbDatabasePtr OdDbHostAppServices::readFile(const OdString& fileName, bool allowCPConversion, bool partialLoad,
                                              Oda::FileShareMode shareMode, const OdString& password) {
  OdStreamBufPtr s = odGuardMemory("the file is larger than the memory that is free", [&] {
    return systemServices()->createFile(fileName, Oda::kFileRead, shareMode, Oda::kOpenExisting);
  });
  return readFile(s, allowCPConversion, partialLoad, password);
}

namespace {

// The stream's bytes: its own when it holds them in memory, else a copy made in copy.
const uint8_t* bytesOfStream(const OdStreamBufPtr& stream, std::vector<uint8_t>& copy, size_t& n) {
  if (!stream) throw OdError(eInvalidInput, "no stream");
  n = size_t(stream->length());
  if (const uint8_t* p = stream->data()) return p;
  odGuardMemory("the file is larger than the memory that is free", [&] {
    copy.resize(n);
    stream->seek(0);
    // Shrinks the copy to what was actually read, so a short read does not pass trailing zero
    // bytes on as file data.
    copy.resize(stream->getBytes(copy.data(), n));
  });
  n = copy.size();
  return copy.data();
}

}  // namespace

OdDbDatabasePtr OdDbHostAppServices::readFile(const OdStreamBufPtr& stream, bool, bool, const OdString&) {
  // Must outlive the odReadDrawing call, since p may point into it.
  std::vector<uint8_t> copy;
  size_t n = 0;
  const uint8_t* p = bytesOfStream(stream, copy, n);
  OdDbReadOptions opt;
  opt.services = this;
  opt.fileName = stream->fileName();
  return odReadDrawing(p, n, opt);
}

// Passes the caller's memory on without copying it here, so it has to stay valid during the call;
// name only labels the data.
OdDbDatabasePtr OdDbHostAppServices::readBuffer(const void* data, size_t size, const OdString& name) {
  OdDbReadOptions opt;
  opt.services = this;
  opt.fileName = name;
  return odReadDrawing(static_cast<const uint8_t*>(data), size, opt);
}

OdDbDatabasePtr OdDbHostAppServices::recoverFile(const OdStreamBufPtr& stream, OdDbAuditInfo* audit, const OdString&) {
  std::vector<uint8_t> copy;
  size_t n = 0;
  const uint8_t* p = bytesOfStream(stream, copy, n);
  OdDbReadOptions opt;
  opt.services = this;
  // This flag and the audit receiver are all that set this route apart from readFile.
  opt.recover = true;
  opt.audit = audit;
  opt.fileName = stream->fileName();
  return odReadDrawing(p, n, opt);
}

OdDbDatabasePtr OdDbHostAppServices::createDatabase(bool defaultContents, OdDb::MeasurementValue m) {
  // The measurement value matters only with default contents; an empty database ignores it.
  OdDbDatabasePtr db = defaultContents ? OdDbDatabase::createWithDefaults(m) : odMake<OdDbDatabase>();
  db->setAppServices(this);
  return db;
}
