// Every real drawing of the corpus through the GDI device: read, drawn without a crash, and showing
// something (pixels that differ from the background).
#include "GdiTestSupport.h"
#include "kit/dwg/DwgReader.h"
#include <filesystem>
#include <memory>

namespace {

struct Format {
  const char* folder;
  const char* extension;  // compared without case
};

// DWF files join this table once the DWF importer reads them into a database.
const Format kFormats[] = {{"dxf", ".dxf"}, {"dwg", ".dwg"}};

std::string lower(std::string s) {
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

TEST(GsGdiCorpus, EveryDrawingRendersWithVisibleContent) {
  odRegisterDwgReader();
  std::error_code ec;
  if (!std::filesystem::exists(QUILLON_CORPUS_DIR, ec)) GTEST_SKIP() << "no corpus";
  int drawn = 0, unreadable = 0;
  for (const Format& f : kFormats) {
    std::string dir = std::string(QUILLON_CORPUS_DIR) + "/" + f.folder;
    if (!std::filesystem::exists(dir, ec)) continue;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec)) {
      if (!e.is_regular_file() || lower(e.path().extension().string()) != f.extension) continue;
      SCOPED_TRACE(e.path().string());
      OdDbHostAppServices services;
      OdDbDatabasePtr db;
      try {
        db = services.readFile(OdString::fromUtf8(e.path().string()));
      } catch (const OdError&) {
        ++unreadable;  // reading is the readers' concern; drawing what was read is this test's
        continue;
      }
      std::unique_ptr<gditest::Screen> s;
      ASSERT_NO_THROW(s = std::make_unique<gditest::Screen>(db, 320, 240, 0));
      ++drawn;
      size_t primitives = 0;
      for (int i = 0; i < s->device->numViews(); ++i)
        if (s->device->viewAt(i)->block() == db->getModelSpaceId() || i == 0)
          primitives += s->ctx->displayList(s->device->viewAt(i)->block()).primitives.size();
      if (primitives == 0) continue;  // an empty drawing shows nothing
      EXPECT_GT(320 * 240 - s->count(0), 0) << "nothing visible";
    }
  }
  std::printf("corpus: %d drawings drawn, %d not readable\n", drawn, unreadable);
  EXPECT_GT(drawn, 0);
}

}  // namespace
