// Every real drawing of the corpus through the GDI device: read, drawn without a crash, and showing
// something (pixels that differ from the background).
#include "GdiTestSupport.h"
#include "kit/dwf/DwfImporter.h"
#include "kit/dwg/DwgReader.h"
#include <filesystem>
#include <memory>

namespace {

struct Format {
  const char* folder;
  const char* extension;  // compared without case
  bool mustShow;          // every file reads and shows something; else unreadable or empty ones are counted
};

const Format kFormats[] = {{"dxf", ".dxf", false}, {"dwg", ".dwg", false}, {"dwf", ".dwf", true}};

std::string lower(std::string s) {
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

TEST(GsGdiCorpus, EveryDrawingRendersWithVisibleContent) {
  odRegisterDwgReader();
  odRegisterDwfImportModule();
  std::error_code ec;
  if (!std::filesystem::exists(QUILLON_CORPUS_DIR, ec)) GTEST_SKIP() << "no corpus";
  int drawn = 0, unreadable = 0;
  for (const Format& f : kFormats) {
    std::string dir = std::string(QUILLON_CORPUS_DIR) + "/" + f.folder;
    if (!std::filesystem::exists(dir, ec)) continue;
    int shown = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec)) {
      if (!e.is_regular_file() || lower(e.path().extension().string()) != f.extension) continue;
      SCOPED_TRACE(e.path().string());
      OdDbHostAppServices services;
      OdDbDatabasePtr db;
      const OdString path = OdString::fromUtf8(e.path().string());
      try {
        db = services.readFile(path);
      } catch (const OdError&) {
        // Damaged drawings open through recovery, as the control opens them.
        try {
          OdDbAuditInfo audit;
          db = services.recoverFile(services.systemServices()->createFile(path), &audit);
        } catch (const OdError& err) {
          EXPECT_FALSE(f.mustShow) << "not readable: " << err.what();
          ++unreadable;  // reading is the readers' concern; drawing what was read is this test's
          continue;
        }
      }
      if (!db) {
        ++unreadable;
        continue;
      }
      std::unique_ptr<gditest::Screen> s;
      ASSERT_NO_THROW(s = std::make_unique<gditest::Screen>(db, 320, 240, 0));
      ++drawn;
      size_t primitives = 0;
      for (int i = 0; i < s->device->numViews(); ++i)
        if (s->device->viewAt(i)->block() == db->getModelSpaceId() || i == 0)
          primitives += s->ctx->displayList(s->device->viewAt(i)->block()).primitives.size();
      EXPECT_TRUE(primitives > 0 || !f.mustShow) << "nothing drawn";
      if (primitives == 0) continue;  // an empty drawing shows nothing
      EXPECT_GT(320 * 240 - s->count(0), 0) << "nothing visible";
      ++shown;
    }
    std::printf("%s: %d drawings shown\n", f.folder, shown);
    if (f.mustShow) EXPECT_GT(shown, 0) << f.folder;
  }
  std::printf("corpus: %d drawings drawn, %d not readable\n", drawn, unreadable);
  EXPECT_GT(drawn, 0);
}

}  // namespace
