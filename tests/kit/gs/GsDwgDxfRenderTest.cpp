// The same drawing saved as DWG and as DXF draws the same picture, in model space and in every layout.
#include "GsTestSupport.h"
#include "kit/dwg/DwgReader.h"
#include <fstream>

namespace {

// Both paths are relative to the corpus directory. The DWG path also supplies the name of the test
// case, so it has to keep its four-character extension.
struct Twin {
  const char* dwg;
  const char* dxf;
};
// Pairs are matched by hand because the two base names can differ, as in color_sample_AC1015 and
// sample_AC1015. The DWG base names must stay unique across folders, since GoogleTest rejects
// duplicate parameter names.
const Twin kTwins[] = {
    {"acadsharp/color_samples/color_sample_AC1015.dwg", "acadsharp/color_samples/sample_AC1015.dxf"},
    {"acadsharp/color_samples/color_sample_AC1032.dwg", "acadsharp/color_samples/sample_AC1032.dxf"},
    // (BLOCKPOLARPARAMETER.dwg was saved after its block had been edited: handles above the DXF copy's seed.)
    {"acadsharp/dynamic-blocks/BLOCKALIGNMENTPARAMETER.dwg", "acadsharp/dynamic-blocks/BLOCKALIGNMENTPARAMETER.dxf"},
    {"acadsharp/dynamic-blocks/BLOCKBASEPOINTPARAMETER.dwg", "acadsharp/dynamic-blocks/BLOCKBASEPOINTPARAMETER.dxf"},
    {"acadsharp/dynamic-blocks/BLOCKFLIPPARAMETER.dwg", "acadsharp/dynamic-blocks/BLOCKFLIPPARAMETER.dxf"},
    {"acadsharp/dynamic-blocks/BLOCKLINEARPARAMETER.dwg", "acadsharp/dynamic-blocks/BLOCKLINEARPARAMETER.dxf"},
    {"acadsharp/dynamic-blocks/BLOCKLOOKUPPARAMETER.dwg", "acadsharp/dynamic-blocks/BLOCKLOOKUPPARAMETER.dxf"},
    {"acadsharp/dynamic-blocks/BLOCKPOINTPARAMETER.dwg", "acadsharp/dynamic-blocks/BLOCKPOINTPARAMETER.dxf"},
    {"acadsharp/dynamic-blocks/BLOCKROTATIONPARAMETER.dwg", "acadsharp/dynamic-blocks/BLOCKROTATIONPARAMETER.dxf"},
    {"acadsharp/dynamic-blocks/BLOCKVISIBILITYPARAMETER.dwg", "acadsharp/dynamic-blocks/BLOCKVISIBILITYPARAMETER.dxf"},
    {"acadsharp/dynamic-blocks/BLOCKXYPARAMETER.dwg", "acadsharp/dynamic-blocks/BLOCKXYPARAMETER.dxf"},
    {"acadsharp/table_samples/table_AC1032.dwg", "acadsharp/table_samples/table_AC1032.dxf"},
    {"acadsharp/xdata/xdata.dwg", "acadsharp/xdata/xdata.dxf"},
    {"dwg/example_2000.dwg", "dxf/libredwg/example_2000.dxf"},
    {"dwg/example_2004.dwg", "dxf/libredwg/example_2004.dxf"},
    {"dwg/example_2007.dwg", "dxf/libredwg/example_2007.dxf"},
    {"dwg/example_2010.dwg", "dxf/libredwg/example_2010.dxf"},
    {"dwg/example_2013.dwg", "dxf/libredwg/example_2013.dxf"},
    {"dwg/example_2018.dwg", "dxf/libredwg/example_2018.dxf"},
    {"dwg/sample_2000.dwg", "dxf/libredwg/sample_2000.dxf"},
    {"dwg/sample_2018.dwg", "dxf/libredwg/sample_2018.dxf"},
};

// Tests by opening for reading, so a file that is present but unreadable also counts as absent.
bool exists(const std::string& p) { return std::ifstream(p).good(); }

class DwgDxfRender : public ::testing::TestWithParam<Twin> {};

TEST_P(DwgDxfRender, EveryLayoutDrawsAlike) {
  const std::string a = gstest::corpusDir() + "/" + GetParam().dwg, b = gstest::corpusDir() + "/" + GetParam().dxf;
  if (!exists(a) || !exists(b)) GTEST_SKIP() << "corpus drawing absent";
  // Done in every case, ahead of the reads, so that a case run alone through a filter has the
  // reader too.
  odRegisterDwgReader();
  OdDbDatabasePtr dwg = gstest::read(a), dxf = gstest::read(b);
  ASSERT_TRUE(dwg && dxf);
  const long w = 200, h = 150;
  // The DWG decides which layouts are compared; the DXF is switched to the same one by name.
  for (const auto& layout : dwg->layoutsInTabOrder()) {
    const OdString name = layout->name;
    dwg->setCurrentLayout(name);
    dxf->setCurrentLayout(name);
    // The background is zero, so any nonzero pixel below counts as drawn.
    auto ra = gstest::render(dwg, w, h, ODRGB(0, 0, 0));
    auto rb = gstest::render(dxf, w, h, ODRGB(0, 0, 0));
    // The ink count scales the tolerance: 5000 drawn pixels allow 100 to differ, while 600 would
    // give 12 and so get the floor of 20.
    long differ = 0, ink = 0;
    for (long y = 0; y < h; ++y)
      for (long x = 0; x < w; ++x) {
        ODCOLORREF pa = ra.at(x, y), pb = rb.at(x, y);
        // Counts a pixel drawn in either picture, so differ can never exceed ink.
        ink += pa != 0 || pb != 0;
        differ += pa != pb;
      }
    // Only model space must show something; a paper layout blank in both files passes with 0 of 0.
    if (layout->isModelLayout()) EXPECT_GT(ink, 0) << "model space draws nothing";
    // Writers round coordinates differently: a few pixels may fall on the other side of an edge.
    EXPECT_LE(differ, std::max(20L, ink / 50)) << name.toUtf8() << ": " << differ << " of " << ink << " drawn pixels differ";
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, DwgDxfRender, ::testing::ValuesIn(kTwins), [](const ::testing::TestParamInfo<Twin>& i) {
  std::string s = i.param.dwg;
  // Turns "dwg/example_2000.dwg" into "example_2000.dwg"; without a slash, npos + 1 wraps to 0 and
  // the whole string stays.
  s = s.substr(s.rfind('/') + 1);
  // Cuts the extension, as GoogleTest names may not contain a dot.
  s.resize(s.size() - 4);
  return s;
});

}  // namespace
