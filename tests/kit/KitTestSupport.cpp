/*
 * Supplies the kit tests with input: file bytes, fixtures written by a Python script, and drawings
 * read from a path or from DXF text put together in memory. Both drawing readers share one
 * services object, and passing an audit switches them from the strict read to recovery. The
 * fixture folder is made on first request and reused by later calls.
 */
#include "KitTestSupport.h"
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace kittest {

std::string corpusDir() {
#ifdef QUILLON_CORPUS_DIR
  return QUILLON_CORPUS_DIR;
#else
  return "";
#endif
}

bool fileExists(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return f.good();
}

std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

const std::string& generatedFixtures() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/kit_fixtures_XXXXXX";
    if (!mkdtemp(tmpl)) return std::string();
    std::string out = tmpl;
    std::string script = std::string(QUILLON_SOURCE_DIR) + "/tests/kit/fixtures/make_fixtures.py";
    for (const char* py : {"/usr/bin/python3", "python3"}) {
      std::string cmd = std::string(py) + " '" + script + "' '" + out + "' >/dev/null 2>&1";
      // Exit status zero is not enough: layouts.dxf must exist as well, otherwise the next
      // interpreter is tried on the same folder.
      if (std::system(cmd.c_str()) == 0 && fileExists(out + "/layouts.dxf")) {
        // A lambda given to atexit cannot capture, so the path sits in a static. Built before the
        // handler is registered, it is destroyed only after the handler has run.
        static std::string removeAtExit;
        removeAtExit = out;
        std::atexit([] { std::error_code ec; std::filesystem::remove_all(removeAtExit, ec); });
        return out;
      }
    }
    std::error_code ec;
    std::filesystem::remove_all(out, ec);
    return std::string();
  }();
  return dir;
}

// A database keeps a pointer to the services that read it: they must outlive it.
OdDbHostAppServices& testServices() {
  static OdDbHostAppServices svc;
  return svc;
}

OdDbDatabasePtr readDxfText(const std::string& text, OdDbAuditInfo* audit) {
  OdDbHostAppServices& svc = testServices();
  OdStreamBufPtr s(new OdMemoryStream(text.data(), text.size()));
  return audit ? svc.recoverFile(s, audit) : svc.readFile(s);
}

OdDbDatabasePtr readPath(const std::string& path, OdDbAuditInfo* audit) {
  OdDbHostAppServices& svc = testServices();
  if (!audit) return svc.readFile(OdString::fromUtf8(path));
  return svc.recoverFile(svc.systemServices()->createFile(OdString::fromUtf8(path)), audit);
}

std::string dxfWithEntities(const std::string& entities, const std::string& header) {
  // The header text lands between $ACADVER and ENDSEC, so it must be whole code and value lines
  // ending in a newline.
  std::string s = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n" + header + "0\nENDSEC\n";
  s += "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
  return s;
}

}  // namespace kittest
