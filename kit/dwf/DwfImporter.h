// The DWF import module: an importer of DWF packages and classic DWF files into a database, and the
// database's finishing step after an import.
#pragma once
#include "kit/DbImporter.h"
#include "kit/db/DbDatabase.h"

// The module's name in the kit's module registry.
extern const wchar_t kDwfImportModuleName[];

// Registers the module (once is enough; again is harmless).
void odRegisterDwfImportModule();

// Properties:
//   "Database" (object, the target OdDbDatabase), "DwfPath" (string), "Password" (string),
//   "PaperWidth", "PaperHeight" (real, millimetres, for sheets that give no paper size),
//   "PreserveColorIndices" (flag), "LayoutNumber" (integer: -1 every sheet, else the sheet of that
//   zero-based index), "ImportW3d" (flag: 3D models into model space).
// Each ePlot sheet becomes a paper-space layout named after its title, in package order.
class DwfImporter : public OdDbImporter {
public:
  DwfImporter();
  const char* isA() const override { return "DwfImporter"; }
  // Both answer a DWF that needs more memory than there is, or more than a limit allows, with the kit's
  // out-of-memory error.
  void import() override;
  void importBytes(const uint8_t* data, size_t size) override;

private:
  void importFile();
  void importData(const uint8_t* data, size_t size);
};

// What a database needs after an import: default content, extents, the active layout (the first sheet
// when there is one, else model space). Safe on a partly filled database.
void odDwfFinishDatabase(OdDbDatabase& db);
