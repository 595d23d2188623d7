// Every DXF of the shared corpus reads; damaged ones only through recovery.
#include "KitTestSupport.h"
#include "kit/DrawingSummary.h"
#include <algorithm>
#include <filesystem>

using namespace kittest;
namespace fs = std::filesystem;

namespace {

std::string dxfDir() { return corpusDir() + "/dxf"; }

// Collects the paths of text and binary DXF files below the corpus directory. If the directory is
// missing the list is empty, which the tests take as a reason to skip.
std::vector<std::string> corpusDxfFiles() {
  std::vector<std::string> out;
  // With an error code the directory check reports a missing path as false instead of throwing.
  std::error_code ec;
  if (!fs::is_directory(dxfDir(), ec)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dxfDir(), ec)) {
    if (!e.is_regular_file()) continue;
    std::string ext = e.path().extension().string();
    // Extensions are compared in lower case because the corpus also has names ending in ".DXF".
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    if (ext == ".dxf" || ext == ".dxfb") out.push_back(e.path().string());
  }
  // Directory iteration has no fixed order; sorting makes the runs repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

// Files whose damage a strict read must refuse.
const char* const kDamaged[] = {
    "ezdxf/integration_tests/data/recover01.dxf",
    "ezdxf/integration_tests/data/recover02.dxf",
    "ezdxf/integration_tests/data/duplicate_handles.dxf",
    "ezdxf/integration_tests/data/empty_handles.dxf",
    "ezdxf/integration_tests/data/layout_broken_links.dxf",
    "ezdxf/integration_tests/data/layout_broken_links_2.dxf",
    "ezdxf/integration_tests/data/layout_missing_block_record.dxf",
    "ezdxf/integration_tests/data/r12_blocks_with_no_names.dxf",
    "ezdxf/integration_tests/data/r2000_blocks_with_no_names.dxf",
    "ezdxf/integration_tests/data/r2000_blocks_with_no_name_and_no_block_record.dxf",
};

}  // namespace

// Tries a strict read first and turns to recovery only when that throws OdError. Either way the
// result must be a usable database with a model space, at least one layout and a valid layer for
// each entity in the layouts.
TEST(DxfCorpusTest, EveryFileReadsStrictlyOrThroughRecovery) {
  auto files = corpusDxfFiles();
  if (files.empty()) GTEST_SKIP() << "corpus not present";
  for (const auto& f : files) {
    SCOPED_TRACE(f);
    OdDbDatabasePtr db;
    try {
      db = readPath(f);
    } catch (const OdError&) {
      RecordingAudit audit;
      // Passing an audit object selects the recovering read, which must succeed where the strict
      // one failed.
      ASSERT_NO_THROW(db = readPath(f, &audit));
      // A strict read refused this file, so recovery has to report at least one error rather than
      // repair it silently.
      EXPECT_GT(audit.numErrors(), 0);
    }
    ASSERT_TRUE(db);
    EXPECT_FALSE(db->getModelSpaceId().isNull());
    EXPECT_FALSE(db->layoutsInTabOrder().empty());
    // Every entity of every layout has a layer record.
    for (const auto& l : db->layoutsInTabOrder()) {
      auto btr = l->blockRecord.openAs<OdDbBlockTableRecord>();
      ASSERT_TRUE(btr) << l->name.toUtf8();
      for (const auto& id : btr->entities()) {
        auto e = id.openAs<OdDbEntity>();
        ASSERT_TRUE(e);
        // The layer id must open as a layer record; a non-null id alone would not be enough. On
        // failure the entity type is printed.
        EXPECT_TRUE(e->layerId().openAs<OdDbLayerTableRecord>()) << e->dxfName();
      }
    }
  }
}

TEST(DxfCorpusTest, DamagedFilesThrowStrictlyAndRecoverWithReports) {
  if (corpusDxfFiles().empty()) GTEST_SKIP() << "corpus not present";
  for (const char* name : kDamaged) {
    std::string f = dxfDir() + "/" + name;
    // Corpus copies may be partial, so a missing file is passed over without failing the rest.
    if (!fileExists(f)) continue;
    SCOPED_TRACE(name);
    EXPECT_THROW(readPath(f), OdError);
    RecordingAudit audit;
    OdDbDatabasePtr db = readPath(f, &audit);
    ASSERT_TRUE(db);
    // The counter and the recorded messages must agree, so no error is counted without being
    // reported.
    EXPECT_EQ(audit.numErrors(), int(audit.errors.size()));
    EXPECT_FALSE(audit.errors.empty());
  }
}

TEST(DxfCorpusTest, EntityCountsOfSelectedDrawings) {
  if (corpusDxfFiles().empty()) GTEST_SKIP() << "corpus not present";
  struct Case {
    const char* file;
    const char* layout;
    std::map<std::string, int> counts;
  };
  // The expected numbers belong to one layout each, so a drawing can appear twice, as
  // example_2000.dxf does for "Model" and "Layout1".
  const Case cases[] = {
      {"libredwg/example_2000.dxf", "Model",
       {{"3DFACE", 2}, {"3DSOLID", 1}, {"ACAD_TABLE", 1}, {"ARC", 2}, {"ARC_DIMENSION", 1}, {"ATTDEF", 2}, {"DIMENSION", 9},
        {"ELLIPSE", 1}, {"HATCH", 1}, {"INSERT", 10}, {"LIGHT", 1}, {"LINE", 8}, {"LWPOLYLINE", 11}, {"MLINE", 1}, {"MTEXT", 1},
        {"MULTILEADER", 1}, {"POINT", 1}, {"POLYLINE", 2}, {"RAY", 1}, {"REGION", 2}, {"SOLID", 1}, {"SPLINE", 2}, {"TEXT", 2},
        {"TOLERANCE", 1}, {"WIPEOUT", 2}, {"XLINE", 1}}},
      {"libredwg/example_2000.dxf", "Layout1", {{"VIEWPORT", 1}}},
      {"libredwg/example_r12.dxf", "Model",
       {{"3DFACE", 2}, {"ARC", 2}, {"ATTDEF", 2}, {"DIMENSION", 9}, {"INSERT", 19}, {"LINE", 10}, {"POINT", 1}, {"POLYLINE", 16},
        {"SOLID", 1}, {"TEXT", 2}}},
      {"ezdxf/examples_dxf/hatches_1.dxf", "Model", {{"ARC", 6}, {"HATCH", 10}, {"LWPOLYLINE", 16}}},
      {"ezdxf/integration_tests/data/POLI-ALL210_12.DXF", "Model", {{"3DFACE", 1}, {"POLYLINE", 30}}},
      {"ezdxf/examples_dxf/image/viewports.dxf", "Layout1", {{"TEXT", 7}, {"VIEWPORT", 12}}},
      {"ezdxf/integration_tests/data/bin_dxf_r12.dxf", "Model", {{"LINE", 3}}},
  };
  for (const auto& c : cases) {
    std::string f = dxfDir() + "/" + c.file;
    if (!fileExists(f)) continue;
    SCOPED_TRACE(std::string(c.file) + " " + c.layout);
    auto s = OdDrawingSummary::of(*readPath(f));
    // A layout is picked by name, so its place in the summary does not matter.
    auto it = std::find_if(s.layouts.begin(), s.layouts.end(), [&](const auto& l) { return l.name == c.layout; });
    ASSERT_NE(it, s.layouts.end());
    // Whole maps are compared, so an entity type that is not listed fails the test just as a wrong
    // count does.
    EXPECT_EQ(it->entities, c.counts);
  }
  auto s = OdDrawingSummary::of(*readPath(dxfDir() + "/libredwg/example_r12.dxf"));
  EXPECT_EQ(s.blockCount, 38);
  // Block contents are counted apart from the layouts: 1444 lines here against the 10 listed for
  // "Model" of the same drawing.
  EXPECT_EQ(s.blockEntities["LINE"], 1444);
}

TEST(DxfCorpusTest, AsciiAndBinaryFormsGiveTheSameDatabase) {
  std::string ascii = dxfDir() + "/libredwg/example_2000.dxf", binary = dxfDir() + "/libredwg/example_2000.dxfb";
  if (!fileExists(ascii) || !fileExists(binary)) GTEST_SKIP() << "corpus not present";
  auto a = readPath(ascii), b = readPath(binary);
  // Makes sure the second file really went through the binary reader; otherwise the comparison
  // would prove little.
  EXPECT_TRUE(b->isBinaryDxf());
  auto sa = OdDrawingSummary::of(*a), sb = OdDrawingSummary::of(*b);
  // The writer stored different header extents in the two files; everything else must agree.
  sa.extMin = sb.extMin;
  sa.extMax = sb.extMax;
  // Comparing the JSON text covers what the summary holds in one step. Both calls get the same
  // argument, so it cannot cause a difference.
  EXPECT_EQ(sa.toJson(""), sb.toJson(""));
  // Same handles, same geometry.
  auto la = modelEntities<OdDbLine>(*a), lb = modelEntities<OdDbLine>(*b);
  // A fatal check, because the loop indexes both lists with the size of the first.
  ASSERT_EQ(la.size(), lb.size());
  for (size_t i = 0; i < la.size(); ++i) {
    EXPECT_EQ(la[i]->handle().value(), lb[i]->handle().value());
    // The ASCII form stores coordinates as decimal text and the binary form as doubles, so a small
    // tolerance is allowed instead of exact equality.
    EXPECT_NEAR(la[i]->start.distanceTo(lb[i]->start), 0, 1e-9);
    EXPECT_NEAR(la[i]->end.distanceTo(lb[i]->end), 0, 1e-9);
  }
  auto ta = modelEntities<OdDbText>(*a), tb = modelEntities<OdDbText>(*b);
  ASSERT_EQ(ta.size(), tb.size());
  for (size_t i = 0; i < ta.size(); ++i) EXPECT_EQ(ta[i]->textString(), tb[i]->textString());
}
