// Every DWG of the corpus reads in strict mode; every DWG saved beside a DXF copy of the same drawing gives
// what that copy gives: layouts, entities per layout, layers with their colours, viewports and entity colours.
// (The R13/R14 copies, which write newer objects as blocks and carry no layouts, are compared in
// DwgDatabaseTest.)
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "kit/DrawingSummary.h"
#include "kit/HostAppServices.h"
#include "kit/db/Db.h"
#include "kit/dwg/DwgReader.h"

namespace {

// Reads corpus drawings into databases and compares DWG files with DXF copies of the same
// drawings. One test finds its files by walking the corpus folders; the DwgTwin tests take their
// pairs from kTwins, and the fixture's SetUp loads both databases before a test body runs.
// Entities and multiline styles are paired by handle, layers by name and layouts by position.
// colorDiff and near decide what counts as equal: exact agreement for colours, a scaled tolerance
// for measurements.
const std::string kCorpus = QUILLON_CORPUS_DIR;

// A file that cannot be opened gives an empty vector, the same result as an empty file; SetUp uses
// that to detect an absent drawing.
std::vector<uint8_t> slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return {};
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Registers the DWG reader before reading, and does so on every call, so a test can run alone or
// in any order. The options stay at their defaults, which is what strict means here. SetUp passes
// DXF files through this function too.
OdDbDatabasePtr readStrict(const std::string& path) {
    odRegisterDwgReader();
    std::vector<uint8_t> bytes = slurp(path);
    OdDbReadOptions o;
    return odReadDrawing(bytes.data(), bytes.size(), o);
}

// Appends to out and recurses with depth + 1. The starting folder has depth 0 and folders down to
// depth 4 are read, so five levels are searched. The limit also ends the walk if links form a
// loop, because stat follows links.
void findDrawings(const std::string& dir, std::vector<std::string>& out, int depth = 0) {
    DIR* d = opendir(dir.c_str());
    if (!d || depth > 4) {
        // The folder is opened before the depth is tested, so one that is too deep must be closed
        // here.
        if (d) closedir(d);
        return;
    }
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        // Without this test the walk would re-enter the same folder and its parent.
        if (name == "." || name == "..") continue;
        std::string path = dir + "/" + name;
        struct stat st {};
        // An entry that cannot be examined is passed over without failing the test.
        if (stat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) findDrawings(path, out, depth + 1);
        else if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dwg") == 0) out.push_back(path);
    }
    closedir(d);
}

TEST(DwgCorpus, EveryDrawingReadsInStrictMode) {
    std::vector<std::string> files;
    findDrawings(kCorpus, files);
    if (files.empty()) GTEST_SKIP() << "corpus absent";
    for (const auto& f : files) {
        try {
            OdDbDatabasePtr db = readStrict(f);
            // The null test comes first, so a read that returns no database is reported as a
            // failure and not dereferenced.
            EXPECT_TRUE(db && !db->getModelSpaceId().isNull()) << f;
        } catch (const OdError& e) {
            // Caught per file, so one unreadable drawing is reported by path and the rest are
            // still read.
            ADD_FAILURE() << f << ": " << e.what();
        }
    }
}

// Both paths are relative to kCorpus. The base name of the DWG path also becomes the test's name,
// so it must differ from the others in the table.
struct Twin {
    const char* dwg;
    const char* dxf;
};
const Twin kTwins[] = {
    {"acadsharp/color_samples/color_sample_AC1015.dwg", "acadsharp/color_samples/sample_AC1015.dxf"},
    {"acadsharp/color_samples/color_sample_AC1032.dwg", "acadsharp/color_samples/sample_AC1032.dxf"},
    {"acadsharp/dynamic-blocks/BLOCKALIGNMENTPARAMETER.dwg", "acadsharp/dynamic-blocks/BLOCKALIGNMENTPARAMETER.dxf"},
    {"acadsharp/dynamic-blocks/BLOCKBASEPOINTPARAMETER.dwg", "acadsharp/dynamic-blocks/BLOCKBASEPOINTPARAMETER.dxf"},
    {"acadsharp/dynamic-blocks/BLOCKFLIPPARAMETER.dwg", "acadsharp/dynamic-blocks/BLOCKFLIPPARAMETER.dxf"},
    {"acadsharp/dynamic-blocks/BLOCKLINEARPARAMETER.dwg", "acadsharp/dynamic-blocks/BLOCKLINEARPARAMETER.dxf"},
    {"acadsharp/dynamic-blocks/BLOCKLOOKUPPARAMETER.dwg", "acadsharp/dynamic-blocks/BLOCKLOOKUPPARAMETER.dxf"},
    {"acadsharp/dynamic-blocks/BLOCKPOINTPARAMETER.dwg", "acadsharp/dynamic-blocks/BLOCKPOINTPARAMETER.dxf"},
    {"acadsharp/dynamic-blocks/BLOCKPOLARPARAMETER.dwg", "acadsharp/dynamic-blocks/BLOCKPOLARPARAMETER.dxf"},
    {"acadsharp/dynamic-blocks/BLOCKROTATIONPARAMETER.dwg", "acadsharp/dynamic-blocks/BLOCKROTATIONPARAMETER.dxf"},
    {"acadsharp/dynamic-blocks/BLOCKVISIBILITYPARAMETER.dwg", "acadsharp/dynamic-blocks/BLOCKVISIBILITYPARAMETER.dxf"},
    {"acadsharp/dynamic-blocks/BLOCKXYPARAMETER.dwg", "acadsharp/dynamic-blocks/BLOCKXYPARAMETER.dxf"},
    {"acadsharp/geolocation/geoloc.dwg", "acadsharp/geolocation/geoloc.dxf"},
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

// "" when two colours agree: the same method, the same RGB for a true colour, else the same index.
std::string colorDiff(const OdCmColor& a, const OdCmColor& b) {
    std::ostringstream d;
    // Only the first difference is reported. The methods are compared first, so the branches below
    // can ask a alone whether the colour is an RGB one: by then b has the same method.
    if (a.colorMethod() != b.colorMethod()) d << "method " << int(a.colorMethod()) << " vs " << int(b.colorMethod());
    else if (a.isByColor() && a.rgb() != b.rgb()) d << std::hex << "rgb " << a.rgb() << " vs " << b.rgb();
    else if (!a.isByColor() && a.colorIndex() != b.colorIndex()) d << "index " << a.colorIndex() << " vs " << b.colorIndex();
    return d.str();
}

// The tolerance is absolute for small values and relative for large ones: 0 and 5e-8 agree, and
// around 1000 the allowance is 1e-7 * 2000 = 2e-4. A NaN is not near anything, itself included, so
// it shows up as a difference.
bool near(double a, double b) { return std::fabs(a - b) <= 1e-7 * std::max(1.0, std::fabs(a) + std::fabs(b)); }

// GoogleTest builds a new fixture for each test, so each one gets its own freshly read pair of
// databases.
class DwgTwin : public ::testing::TestWithParam<Twin> {
protected:
    void SetUp() override {
        const std::string a = kCorpus + "/" + GetParam().dwg, b = kCorpus + "/" + GetParam().dxf;
        // Skipping or failing fatally in SetUp keeps the test body from running, so the bodies can
        // use both pointers without testing them.
        if (slurp(a).empty() || slurp(b).empty()) GTEST_SKIP() << "corpus drawing absent";
        dwg = readStrict(a);
        dxf = readStrict(b);
        ASSERT_TRUE(dwg && dxf);
    }
    OdDbDatabasePtr dwg, dxf;
};

TEST_P(DwgTwin, LayoutsAndTheirEntitiesAgree) {
    OdDrawingSummary a = OdDrawingSummary::of(*dwg), b = OdDrawingSummary::of(*dxf);
    // Fatal, because the loop uses one index for both lists. Layouts are paired by position, so a
    // different order fails on the names.
    ASSERT_EQ(a.layouts.size(), b.layouts.size());
    for (size_t i = 0; i < a.layouts.size(); ++i) {
        EXPECT_EQ(a.layouts[i].name, b.layouts[i].name);
        EXPECT_EQ(a.layouts[i].tabOrder, b.layouts[i].tabOrder) << a.layouts[i].name;
        EXPECT_EQ(a.layouts[i].entities, b.layouts[i].entities) << a.layouts[i].name;
    }
    EXPECT_EQ(dwg->findActiveLayout(), dxf->findActiveLayout());
}

TEST_P(DwgTwin, LayersAndTheirColoursAgree) {
    auto ta = dwg->table(dwg->getLayerTableId()), tb = dxf->table(dxf->getLayerTableId());
    ASSERT_TRUE(ta && tb);
    // With equal counts, finding each DXF layer by name in the DWG is enough, and no second walk
    // from the DWG side is needed.
    ASSERT_EQ(ta->ids().size(), tb->ids().size());
    for (const auto& id : tb->ids()) {
        auto x = id.openAs<OdDbLayerTableRecord>();
        // Looked up by name, so the two tables may list their layers in different orders.
        auto g = ta->getAt(x->name).openAs<OdDbLayerTableRecord>();
        // Fatal, because the comparisons below dereference g.
        ASSERT_TRUE(g) << x->name.toUtf8();
        EXPECT_EQ(colorDiff(g->color, x->color), "") << x->name.toUtf8();
        EXPECT_EQ(g->isOff(), x->isOff()) << x->name.toUtf8();
        EXPECT_EQ(g->isFrozen(), x->isFrozen()) << x->name.toUtf8();
    }
}

// Differences are gathered as text and reported once at the end, so a fault that touches many
// entities gives one failure. Entities of every block are compared where both files have them, but
// only those in layout blocks are required to have a partner.
TEST_P(DwgTwin, ViewportsAndEntityColoursAgree) {
    auto blocks = dwg->table(dwg->getBlockTableId());
    ASSERT_TRUE(blocks);
    size_t entities = 0, compared = 0, viewports = 0;
    std::vector<std::string> diffs;
    for (const auto& bid : blocks->ids()) {
        auto btr = bid.openAs<OdDbBlockTableRecord>();
        if (!btr) continue;
        // Blocks that only one writer keeps (anonymous representations of dynamic blocks) are left out.
        const bool layoutBlock = !btr->layout.isNull();
        for (const auto& id : btr->entities()) {
            auto g = id.openAs<OdDbEntity>();
            auto x = dxf->getObjectId(id.getHandle()).openAs<OdDbEntity>();
            // The comma makes both updates depend on the if. g && x adds 1 or 0: a layout entity
            // without a DXF partner raises entities but not compared, and the totals then differ
            // at the end.
            if (layoutBlock) entities += 1, compared += g && x;
            // Comes after the counting, so a missing partner is recorded before the entity is
            // skipped.
            if (!g || !x) continue;
            const std::string h = id.getHandle().asciiNarrow() + " " + g->dxfName();
            std::string c = colorDiff(g->color(), x->color());
            if (!c.empty()) diffs.push_back(h + " colour " + c);
            auto gv = odCast<OdDbViewport>(g);
            auto xv = odCast<OdDbViewport>(x);
            // Other entities end here with only their colour compared. If just one side is a
            // viewport, the pair is skipped as well.
            if (!gv || !xv) continue;
            ++viewports;
            if (!near(gv->centerPoint.x, xv->centerPoint.x) || !near(gv->centerPoint.y, xv->centerPoint.y) ||
                !near(gv->width, xv->width) || !near(gv->height, xv->height))
                diffs.push_back(h + " frame");
            if (!near(gv->viewCenter.x, xv->viewCenter.x) || !near(gv->viewCenter.y, xv->viewCenter.y) ||
                !near(gv->viewHeight, xv->viewHeight) || !near(gv->twistAngle, xv->twistAngle))
                diffs.push_back(h + " view");
            // The mask limits the comparison to one bit, so differences in other status flags are
            // not reported.
            if ((gv->statusFlags & 0x20000) != (xv->statusFlags & 0x20000)) diffs.push_back(h + " on");
        }
    }
    EXPECT_EQ(compared, entities) << "entities of the layouts missing from the DXF copy";
    std::string first;
    // At most eight differences are spelled out; the message still gives the full number.
    for (size_t i = 0; i < diffs.size() && i < 8; ++i) first += "\n  " + diffs[i];
    EXPECT_TRUE(diffs.empty()) << diffs.size() << " differ (" << viewports << " viewports):" << first;
}

// Multiline styles give multilines their elements: offsets, colours, linetypes, caps and fill.
TEST_P(DwgTwin, MultilineStylesAgree) {
    size_t compared = 0;
    // The walk goes over all objects of the DXF database and odCast picks out the styles. Each
    // must have a DWG style under the same handle; styles found only in the DWG are not looked at.
    for (const auto& slot : dxf->slots()) {
        auto x = odCast<OdDbMlineStyle>(slot.object);
        if (!x) continue;
        auto g = dwg->getObjectId(slot.handle).openAs<OdDbMlineStyle>();
        ASSERT_TRUE(g) << "style " << slot.handle.asciiNarrow() << " not read from the DWG";
        ++compared;
        EXPECT_EQ(g->name, x->name);
        EXPECT_EQ(g->flags, x->flags) << x->name.toUtf8();
        EXPECT_EQ(colorDiff(g->fillColor, x->fillColor), "") << x->name.toUtf8();
        EXPECT_TRUE(near(g->startAngle, x->startAngle) && near(g->endAngle, x->endAngle)) << x->name.toUtf8();
        // Fatal, because the element loop indexes both lists up to the DWG's size. Elements are
        // paired by position, so their order must agree too.
        ASSERT_EQ(g->elements.size(), x->elements.size()) << x->name.toUtf8();
        for (size_t i = 0; i < g->elements.size(); ++i) {
            EXPECT_TRUE(near(g->elements[i].offset, x->elements[i].offset)) << x->name.toUtf8() << " " << i;
            EXPECT_EQ(colorDiff(g->elements[i].color, x->elements[i].color), "") << x->name.toUtf8() << " " << i;
            // Linetypes are references into their own database, so the records are opened and
            // compared by name, not by id.
            auto lg = g->elements[i].linetype.openAs<OdDbLinetypeTableRecord>();
            auto lx = x->elements[i].linetype.openAs<OdDbLinetypeTableRecord>();
            ASSERT_TRUE(lg && lx) << x->name.toUtf8() << " " << i;
            EXPECT_EQ(lg->name.iCompare(lx->name), 0) << x->name.toUtf8() << " " << i;
        }
    }
    // Reported as skipped, because a pass would suggest that styles had been compared.
    if (compared == 0) GTEST_SKIP() << "no multiline style in the DXF copy";
}

// Names each test after its DWG file: "dwg/example_2000.dwg" loses its folder, then its last four
// characters, and gives "example_2000". Characters other than letters and digits become
// underscores, because GoogleTest rejects them in names.
INSTANTIATE_TEST_SUITE_P(Corpus, DwgTwin, ::testing::ValuesIn(kTwins), [](const ::testing::TestParamInfo<Twin>& i) {
    std::string s = i.param.dwg;
    // A path without a slash is kept whole, since npos + 1 wraps to 0.
    s = s.substr(s.rfind('/') + 1);
    s.resize(s.size() - 4);
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
});

}  // namespace
