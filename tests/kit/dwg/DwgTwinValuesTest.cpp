// Values the DXF reader keeps generically (dimension style variables, the raw header variable map)
// and the contents of multileaders and tables: the DWG of each release must give what its DXF twin
// gives.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kit/HostAppServices.h"
#include "kit/db/Db.h"
#include "kit/dwg/DwgReader.h"

namespace {

const std::string kCorpus = QUILLON_CORPUS_DIR;

std::vector<uint8_t> slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return {};
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

OdDbDatabasePtr read(const std::vector<uint8_t>& bytes) {
    odRegisterDwgReader();
    OdDbReadOptions o;
    return odReadDrawing(bytes.data(), bytes.size(), o);
}

bool near(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a) + std::fabs(b)); }

// "" when the two values agree; handles compare by value, reals nearly, texts without case.
std::string compareValues(const OdResBuf& g, const OdResBuf& x) {
    std::ostringstream d;
    if (x.kind == OdResBuf::kHandle || g.kind == OdResBuf::kHandle) {
        if (g.integer != x.integer) d << "handle " << std::hex << g.integer << " vs " << x.integer;
    } else if (x.kind == OdResBuf::kReal) {
        double gv = g.kind == OdResBuf::kReal ? g.real : double(g.integer);
        if (!near(gv, x.real)) d << gv << " vs " << x.real;
    } else if (x.kind == OdResBuf::kInt) {
        int64_t gv = g.kind == OdResBuf::kInt ? g.integer : int64_t(g.real);
        if (gv != x.integer) d << gv << " vs " << x.integer;
    } else if (g.str.iCompare(x.str) != 0) {
        d << "'" << g.str.toUtf8() << "' vs '" << x.str.toUtf8() << "'";
    }
    return d.str();
}

struct Release {
    const char* name;
    bool modernDxf;   // R13/R14 DXF files name the arrow blocks instead of pointing at them
};
const Release kReleases[] = {{"example_r13", false}, {"example_r14", false}, {"example_2000", true},
                             {"example_2004", true},  {"example_2007", true}, {"example_2010", true},
                             {"example_2013", true},  {"example_2018", true}, {"sample_2000", true},
                             {"sample_2018", true}};

class DwgTwinValues : public ::testing::TestWithParam<Release> {
protected:
    void SetUp() override {
        std::vector<uint8_t> dwgBytes = slurp(kCorpus + "/dwg/" + GetParam().name + ".dwg");
        std::vector<uint8_t> dxfBytes = slurp(kCorpus + "/dxf/libredwg/" + GetParam().name + ".dxf");
        if (dwgBytes.empty() || dxfBytes.empty()) GTEST_SKIP() << "corpus drawing absent";
        dwg = read(dwgBytes);
        dxf = read(dxfBytes);
        ASSERT_TRUE(dwg && dxf);
    }
    OdDbDatabasePtr dwg, dxf;
};

TEST_P(DwgTwinValues, DimensionStyleVariablesAgree) {
    auto a = dwg->getDimStyleTableId().openAs<OdDbSymbolTable>();
    auto b = dxf->getDimStyleTableId().openAs<OdDbSymbolTable>();
    ASSERT_TRUE(a && b);
    size_t styles = 0, compared = 0;
    for (const auto& id : b->recordIds()) {
        auto x = id.openAs<OdDbDimStyleTableRecord>();
        if (!x || x->values.empty()) continue;   // added by the reader, not read
        auto gid = a->getAt(x->name);
        auto g = gid.openAs<OdDbDimStyleTableRecord>();
        ASSERT_TRUE(g) << x->name.toUtf8();
        ++styles;
        // Every variable is stored in the DWG; DXF writers leave out those at their defaults.
        EXPECT_GE(g->values.size(), GetParam().modernDxf ? 64u : 55u) << x->name.toUtf8();
        for (const auto& [code, xv] : x->values) {
            auto it = g->values.find(code);
            if (it == g->values.end()) {
                ADD_FAILURE() << x->name.toUtf8() << " code " << code << " missing";
                continue;
            }
            ++compared;
            std::string diff = compareValues(it->second, xv);
            EXPECT_EQ(diff, "") << x->name.toUtf8() << " code " << code;
        }
    }
    EXPECT_GT(styles, 0u);
    EXPECT_GE(compared, 15u);
}

// Header variables in the raw map, by name. Known differences: the DXF copies were written later by
// another program (handle seed, dates, extents); before 2010 they write XCLIPFRAME as 0; the R14
// copy answers ATTDIA with 0.
TEST_P(DwgTwinValues, RawHeaderVariablesAgree) {
    const std::string release = GetParam().name;
    const bool r14 = release == "example_r14";
    const bool before2010 = release.find("2010") == std::string::npos && release.find("2013") == std::string::npos &&
                            release.find("2018") == std::string::npos;
    std::set<std::string> known = {"$HANDSEED", "$TDCREATE", "$TDUPDATE", "$TDINDWG", "$TDUSRTIMER", "$EXTMIN", "$EXTMAX"};
    if (before2010) known.insert("$XCLIPFRAME");
    if (r14) known.insert("$ATTDIA");

    const auto& a = dwg->header().raw;
    const auto& b = dxf->header().raw;
    size_t compared = 0;
    for (const auto& [name, xv] : b) {
        auto it = a.find(name);
        if (it == a.end() || known.count(name)) continue;
        ++compared;
        const OdResBufArray& gv = it->second;
        ASSERT_EQ(gv.size(), xv.size()) << name;
        for (size_t i = 0; i < gv.size(); ++i) {
            EXPECT_EQ(gv[i].code, xv[i].code) << name;
            EXPECT_EQ(compareValues(gv[i], xv[i]), "") << name;
        }
    }
    // Every variable of the header section is in the map (the DXF copies add a few of their own).
    EXPECT_GE(compared, GetParam().modernDxf ? 185u : 150u);
    for (const char* name : {"$CLAYER", "$TEXTSTYLE", "$DIMSTYLE", "$CMLSTYLE", "$LTSCALE", "$INSBASE", "$DIMTXT"}) {
        auto it = a.find(name);
        ASSERT_NE(it, a.end()) << name;
        EXPECT_FALSE(it->second.empty()) << name;
    }
}

// Every entity of a kind in the drawing, wherever it is owned.
template <class T>
std::vector<OdSmartPtr<T>> allOf(const OdDbDatabase& db) {
    std::vector<OdSmartPtr<T>> out;
    auto blocks = db.getBlockTableId().openAs<OdDbSymbolTable>();
    if (!blocks) return out;
    for (const auto& bid : blocks->recordIds())
        if (auto btr = bid.openAs<OdDbBlockTableRecord>())
            for (const auto& id : btr->entities())
                if (auto e = id.openAs<T>()) out.push_back(e);
    return out;
}

bool near(const OdGePoint3d& a, const OdGePoint3d& b) { return near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z); }

TEST_P(DwgTwinValues, MultileaderContentsAgree) {
    auto theirs = allOf<OdDbMLeader>(*dxf);
    if (theirs.empty()) GTEST_SKIP() << "no multileader in this drawing";
    size_t compared = 0, withContent = 0, linePoints = 0;
    for (const auto& x : theirs) {
        const std::string h = x->objectId().getHandle().asciiNarrow();
        if (!x->text.isEmpty() || !x->blockContent.isNull()) ++withContent;
        for (const auto& l : x->leaders)
            for (const auto& line : l.lines) linePoints += line.points.size();
        auto g = odCast<OdDbMLeader>(dwg->getObjectId(x->objectId().getHandle()).openObject());
        ASSERT_TRUE(g) << "multileader " << h << " not modelled";
        ++compared;
        EXPECT_EQ(g->contentType, x->contentType) << h;
        EXPECT_EQ(g->text, x->text) << h;
        EXPECT_TRUE(near(g->textLocation, x->textLocation)) << h;
        EXPECT_TRUE(near(g->textHeight, x->textHeight)) << h;
        EXPECT_TRUE(near(g->textWidth, x->textWidth)) << h;
        EXPECT_TRUE(near(g->arrowSize, x->arrowSize)) << h;
        EXPECT_EQ(g->textStyle.getHandle(), x->textStyle.getHandle()) << h;
        EXPECT_EQ(g->style.getHandle(), x->style.getHandle()) << h;
        EXPECT_EQ(g->arrowHead.getHandle(), x->arrowHead.getHandle()) << h;
        EXPECT_EQ(g->blockContent.getHandle(), x->blockContent.getHandle()) << h;
        ASSERT_EQ(g->leaders.size(), x->leaders.size()) << h;
        for (size_t i = 0; i < g->leaders.size(); ++i) {
            const auto& gl = g->leaders[i];
            const auto& xl = x->leaders[i];
            EXPECT_TRUE(near(gl.landing, xl.landing)) << h << " leader " << i;
            EXPECT_TRUE(near(gl.doglegLength, xl.doglegLength)) << h << " leader " << i;
            ASSERT_EQ(gl.lines.size(), xl.lines.size()) << h << " leader " << i;
            for (size_t k = 0; k < gl.lines.size(); ++k) {
                ASSERT_EQ(gl.lines[k].points.size(), xl.lines[k].points.size()) << h;
                for (size_t p = 0; p < gl.lines[k].points.size(); ++p)
                    EXPECT_TRUE(near(gl.lines[k].points[p], xl.lines[k].points[p])) << h << " point " << p;
            }
        }
    }
    EXPECT_GT(compared, 0u);
    EXPECT_GT(withContent, 0u) << "the comparison must cover some content";
    EXPECT_GT(linePoints, 0u) << "the comparison must cover leader lines";
}

// Tables: grid, block, style and cell texts of every release. From 2007 on the DXF copies write a
// text cell's value twice (codes 1 and 302) and an empty value for the others, so the texts compare
// with the empty ones and repeats dropped; where they write one text a cell, cell by cell.
std::vector<std::string> distinctRuns(const std::vector<OdString>& texts) {
    std::vector<std::string> out;
    for (const auto& t : texts) {
        std::string s = t.toUtf8();
        if (!s.empty() && (out.empty() || out.back() != s)) out.push_back(s);
    }
    return out;
}

TEST_P(DwgTwinValues, TableContentsAgree) {
    auto theirs = allOf<OdDbTable>(*dxf);
    if (theirs.empty()) GTEST_SKIP() << "no table in this drawing";
    size_t withText = 0;
    for (const auto& x : theirs) {
        const std::string h = x->objectId().getHandle().asciiNarrow();
        auto g = odCast<OdDbTable>(dwg->getObjectId(x->objectId().getHandle()).openObject());
        ASSERT_TRUE(g) << "table " << h << " not modelled";
        // The DXF side counts the grid by its row heights and column widths: its cells reuse the
        // codes of the row and column counts.
        EXPECT_EQ(size_t(g->rows), x->rowHeights.size()) << h;
        EXPECT_EQ(size_t(g->columns), x->columnWidths.size()) << h;
        ASSERT_EQ(g->rowHeights.size(), x->rowHeights.size()) << h;
        for (size_t i = 0; i < g->rowHeights.size(); ++i) EXPECT_TRUE(near(g->rowHeights[i], x->rowHeights[i])) << h;
        ASSERT_EQ(g->columnWidths.size(), x->columnWidths.size()) << h;
        for (size_t i = 0; i < g->columnWidths.size(); ++i)
            EXPECT_TRUE(near(g->columnWidths[i], x->columnWidths[i])) << h;
        EXPECT_EQ(g->blockRecord.getHandle(), x->blockRecord.getHandle()) << h;
        EXPECT_EQ(g->tableStyle.getHandle(), x->tableStyle.getHandle()) << h;
        const size_t cells = size_t(g->rows) * size_t(g->columns);
        ASSERT_EQ(g->cellTexts.size(), cells) << h;
        EXPECT_EQ(distinctRuns(g->cellTexts), distinctRuns(x->cellTexts)) << h;
        if (x->cellTexts.size() == cells)
            for (size_t i = 0; i < cells; ++i) EXPECT_EQ(g->cellTexts[i], x->cellTexts[i]) << h << " cell " << i;
        if (!distinctRuns(x->cellTexts).empty()) ++withText;
    }
    EXPECT_GT(withText, 0u) << "the comparison must cover some cell text";
}

INSTANTIATE_TEST_SUITE_P(Corpus, DwgTwinValues, ::testing::ValuesIn(kReleases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
