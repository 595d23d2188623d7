// Helpers shared by the kit tests: corpus paths, generated fixtures, reading from text.
#pragma once
#include "kit/HostAppServices.h"
#include "kit/db/Db.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kittest {

std::string corpusDir();  // absolute path of the shared corpus ("" when unknown)
bool fileExists(const std::string& path);
std::vector<uint8_t> readBytes(const std::string& path);

// Folder of the fixtures written by tests/kit/fixtures/make_fixtures.py ("" when the generator
// cannot run: no Python with ezdxf). Generated once per test run.
const std::string& generatedFixtures();

// Reads a drawing from text; strict unless audit is given.
OdDbDatabasePtr readDxfText(const std::string& text, OdDbAuditInfo* audit = nullptr);
OdDbDatabasePtr readPath(const std::string& path, OdDbAuditInfo* audit = nullptr);

// Model-space entities of a kind, in order.
template <class T>
std::vector<OdSmartPtr<T>> modelEntities(const OdDbDatabase& db) {
  std::vector<OdSmartPtr<T>> out;
  auto ms = db.getModelSpaceId().openAs<OdDbBlockTableRecord>();
  if (!ms) return out;
  for (const auto& id : ms->entities())
    if (auto e = id.openAs<T>()) out.push_back(e);
  return out;
}

// Collects the audit reports.
class RecordingAudit : public OdDbAuditInfo {
public:
  void printError(const OdString& name, const OdString& value, const OdString&, const OdString&) override {
    errors.push_back(name.toUtf8() + ": " + value.toUtf8());
  }
  std::vector<std::string> errors;
};

// A minimal ASCII DXF with an ENTITIES section holding the given records ("0\nLINE\n...").
std::string dxfWithEntities(const std::string& entities, const std::string& header = "");

}  // namespace kittest
