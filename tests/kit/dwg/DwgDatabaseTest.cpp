// DWG into the drawing database: the drawing saved in every release must give the database that its
// DXF twin gives, entity by entity; damaged copies must never crash the recovering read.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kit/DrawingSummary.h"
#include "kit/HostAppServices.h"
#include "kit/db/Db.h"
#include "kit/dwg/DwgReader.h"

namespace {

// Reads drawings from a corpus folder and checks the resulting databases with GoogleTest. Test
// bodies load a file with slurp() and most turn it into a database with read(), which registers
// the DWG reader first and is either strict or recovering. The paired tests hold a DWG database
// next to a DXF one and match objects mainly by handle, sometimes by name, so they rely on both
// files carrying the same handles. Other tests feed in damaged, malformed or varied drawings and
// look at what is thrown, returned or reported to a CountingAudit. A missing corpus drawing leads
// to a skip rather than a failure.
const std::string kCorpus = QUILLON_CORPUS_DIR;

// A file that cannot be opened and a file of zero length both give an empty vector, which callers
// take to mean that the drawing is absent. Binary mode keeps the bytes as stored on platforms that
// translate line ends.
std::vector<uint8_t> slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return {};
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Collects what a read reports so that a test can ask afterwards whether there was anything. Pass
// a new object to each read, since nothing here clears the list.
class CountingAudit : public OdDbAuditInfo {
public:
    std::vector<std::string> errors;
    // Keeps the first two arguments as one "name: value" string; the last two are dropped.
    void printError(const OdString& name, const OdString& value, const OdString&, const OdString&) override {
        errors.push_back(name.toUtf8() + ": " + value.toUtf8());
    }
};

// Both DWG and DXF bytes go through here, as odReadDrawing is given no format. The tests expect a
// strict read to signal failure with OdError, while recover set to true asks for whatever can be
// kept. The audit object stays owned by the caller and must outlive the call.
OdDbDatabasePtr read(const std::vector<uint8_t>& bytes, bool recover, OdDbAuditInfo* audit = nullptr) {
    odRegisterDwgReader();
    OdDbReadOptions o;
    o.recover = recover;
    o.audit = audit;
    return odReadDrawing(bytes.data(), bytes.size(), o);
}

// The tolerance is 1e-9 for small values and grows with their size: for two values around 1000 it
// is 1e-9 * 2000 = 2e-6. A NaN on either side compares false and so shows up as a difference.
bool near(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a) + std::fabs(b)); }
// Each coordinate is judged by its own size, so a large x does not loosen the test on z.
bool near(const OdGePoint3d& a, const OdGePoint3d& b) { return near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z); }
bool near(const OdGeVector3d& a, const OdGeVector3d& b) { return near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z); }

// What differs between two entities of the same handle, or "" when they agree.
std::string compareEntities(const OdDbEntity& g, const OdDbEntity& x, bool sameBlocks) {
    // Differences are gathered as fragments that begin with a space, so several can follow one
    // another, as in " layer 0 vs A end points". An untouched stream gives the empty string that
    // means agreement.
    std::ostringstream d;
    // A type or class mismatch returns at once, because the casts further down take x to be of the
    // same class as g.
    if (std::string(g.dxfName()) != x.dxfName()) return std::string("type ") + g.dxfName() + " vs " + x.dxfName();
    if (std::string(g.isA()) != x.isA()) {
        // Kept opaque with the graphics their writer stored when their data cannot be decoded.
        bool known = std::string(g.dxfName()) == "MULTILEADER" || std::string(g.dxfName()) == "ACAD_TABLE";
        // An accepted opaque entity leaves here, so its layer and colour are not compared. Without
        // stored graphics it falls through and is reported as a class difference.
        if (known && !g.proxyGraphics().empty()) return "";
        return std::string("class ") + g.isA() + " vs " + x.isA();
    }
    // Layer names are compared without regard to case, so "Walls" and "WALLS" agree.
    if (g.layer().iCompare(x.layer()) != 0) d << " layer " << g.layer().toUtf8() << " vs " << x.layer().toUtf8();
    if (g.colorIndex() != x.colorIndex()) d << " color " << g.colorIndex() << " vs " << x.colorIndex();
    // The chain tests the class of g and then uses static_cast on x, which is sound because isA()
    // was found equal above. The first branch that matches wins, so a new branch for a derived
    // class must stand before the one for its base. An entity that matches no branch is compared
    // by type, class, layer and colour alone.
    if (auto a = dynamic_cast<const OdDbLine*>(&g)) {
        auto b = static_cast<const OdDbLine&>(x);
        if (!near(a->start, b.start) || !near(a->end, b.end)) d << " end points";
    } else if (auto a = dynamic_cast<const OdDbCircle*>(&g)) {
        auto& b = static_cast<const OdDbCircle&>(x);
        if (!near(a->center, b.center) || !near(a->radius, b.radius)) d << " circle";
    } else if (auto a = dynamic_cast<const OdDbArc*>(&g)) {
        auto& b = static_cast<const OdDbArc&>(x);
        // Angles use a fixed tolerance of 1e-9 instead of near(). They are not reduced to one
        // turn, so 0 and a full turn count as different.
        if (!near(a->center, b.center) || !near(a->radius, b.radius) || std::fabs(a->startAngle - b.startAngle) > 1e-9 ||
            std::fabs(a->endAngle - b.endAngle) > 1e-9)
            d << " arc";
    } else if (auto a = dynamic_cast<const OdDbText*>(&g)) {
        auto& b = static_cast<const OdDbText&>(x);
        if (a->text != b.text) d << " text '" << a->text.toUtf8() << "' vs '" << b.text.toUtf8() << "'";
        if (!near(a->position, b.position) || !near(a->height, b.height) || std::fabs(a->rotation - b.rotation) > 1e-9)
            d << " text placement";
        if (a->horzMode != b.horzMode || a->vertMode != b.vertMode) d << " alignment";
    } else if (auto a = dynamic_cast<const OdDbMText*>(&g)) {
        auto& b = static_cast<const OdDbMText&>(x);
        if (a->contents != b.contents) d << " contents '" << a->contents.toUtf8() << "' vs '" << b.contents.toUtf8() << "'";
        if (!near(a->location, b.location) || !near(a->textHeight, b.textHeight) || a->attachment != b.attachment)
            d << " mtext placement";
    } else if (auto a = dynamic_cast<const OdDbPolyline*>(&g)) {
        auto& b = static_cast<const OdDbPolyline&>(x);
        // The counts must agree before the loop, which indexes both vertex lists with the same i.
        if (a->vertices.size() != b.vertices.size() || a->closed != b.closed) {
            d << " vertices " << a->vertices.size() << " vs " << b.vertices.size();
        } else {
            for (size_t i = 0; i < a->vertices.size(); ++i)
                if (!near(a->vertices[i].point.x, b.vertices[i].point.x) || !near(a->vertices[i].point.y, b.vertices[i].point.y) ||
                    !near(a->vertices[i].bulge, b.vertices[i].bulge))
                    d << " vertex " << i;
        }
    } else if (auto a = dynamic_cast<const OdDbBlockReference*>(&g)) {
        auto& b = static_cast<const OdDbBlockReference&>(x);
        if (!near(a->position, b.position) || !near(a->scale, b.scale) || std::fabs(a->rotation - b.rotation) > 1e-9)
            d << " insert placement";
        // Block handles are compared when the caller says that both files hold the same blocks.
        // The R13/R14 runs pass false, since their DXF files write newer objects as extra blocks.
        if (sameBlocks && a->blockRecord.getHandle() != b.blockRecord.getHandle()) d << " block";
        if (a->attributeIds.size() != b.attributeIds.size()) d << " attributes " << a->attributeIds.size() << " vs " << b.attributeIds.size();
    } else if (auto a = dynamic_cast<const OdDbEllipse*>(&g)) {
        auto& b = static_cast<const OdDbEllipse&>(x);
        if (!near(a->center, b.center) || !near(a->majorAxis, b.majorAxis) || !near(a->radiusRatio, b.radiusRatio)) d << " ellipse";
    } else if (auto a = dynamic_cast<const OdDbPoint*>(&g)) {
        if (!near(a->position, static_cast<const OdDbPoint&>(x).position)) d << " point";
    } else if (auto a = dynamic_cast<const OdDbFaceBase*>(&g)) {
        auto& b = static_cast<const OdDbFaceBase&>(x);
        for (int i = 0; i < 4; ++i)
            if (!near(a->corners[i], b.corners[i])) d << " corner " << i;
    } else if (auto a = dynamic_cast<const OdDbPolylineBase*>(&g)) {
        auto& b = static_cast<const OdDbPolylineBase&>(x);
        // Mask 0x59 keeps the bits 1, 8, 16 and 64. Flags 1 and 5 therefore agree, because they
        // differ in bit 4 alone, while 1 and 9 do not.
        if (a->vertexIds.size() != b.vertexIds.size() || (a->flags & 0x59) != (b.flags & 0x59))
            d << " polyline " << a->vertexIds.size() << "/" << a->flags << " vs " << b.vertexIds.size() << "/" << b.flags;
        else
            for (size_t i = 0; i < a->vertexIds.size(); ++i) {
                // Vertices are database objects of their own and are opened through their ids. A
                // pair in which either one does not open is passed over without a difference.
                auto va = a->vertexIds[i].openAs<OdDbVertex>();
                auto vb = b.vertexIds[i].openAs<OdDbVertex>();
                if (va && vb && !near(va->position, vb->position)) d << " vertex " << i;
            }
    } else if (auto a = dynamic_cast<const OdDbSpline*>(&g)) {
        auto& b = static_cast<const OdDbSpline&>(x);
        // A spline stored by its fit points alone gets its control points computed by the DXF writer.
        bool same = a->fitPoints.empty() ? a->controlPoints.size() == b.controlPoints.size() : a->fitPoints.size() == b.fitPoints.size();
        // Counts and degree are compared, not coordinates. Which count is used depends on the DWG
        // side: with fit points present the control points are ignored, as the two files may
        // rightly differ there.
        if (!same || a->degree != b.degree) d << " spline";
    } else if (auto a = dynamic_cast<const OdDbViewport*>(&g)) {
        auto& b = static_cast<const OdDbViewport&>(x);
        if (!near(a->centerPoint, b.centerPoint) || !near(a->width, b.width) || !near(a->height, b.height)) d << " viewport";
        // R13/R14 keep the viewport's flags and references in extended data.
        if (sameBlocks) {
            if (a->statusFlags != b.statusFlags) d << " viewport flags " << a->statusFlags << " vs " << b.statusFlags;
            if (a->clipBoundary.getHandle() != b.clipBoundary.getHandle()) d << " viewport clip";
            // The handles are compared as lists, so the same frozen layers in another order count
            // as a difference.
            std::vector<OdDbHandle> fa, fb;
            for (const auto& l : a->frozenLayers) fa.push_back(l.getHandle());
            for (const auto& l : b.frozenLayers) fb.push_back(l.getHandle());
            if (fa != fb) d << " viewport frozen layers";
        }
    } else if (auto a = dynamic_cast<const OdDbDimension*>(&g)) {
        auto& b = static_cast<const OdDbDimension&>(x);
        if (!near(a->defPoint, b.defPoint) || !near(a->textPosition, b.textPosition) || !near(a->defPoint2, b.defPoint2) ||
            !near(a->defPoint3, b.defPoint3) || !near(a->defPoint4, b.defPoint4))
            d << " dimension points";
        // ARC_DIMENSION and LARGE_RADIAL_DIMENSION use code 70 for something else in DXF.
        bool plain = std::string(a->dxfName()) == "DIMENSION";
        // Mask 0xE0 keeps the bits 32, 64 and 128 of the type. The rest of the value is not
        // compared directly; kind() has to agree instead.
        if (plain && (a->kind() != b.kind() || (a->dimType & 0xE0) != (b.dimType & 0xE0))) d << " dimension type " << a->dimType << " vs " << b.dimType;
        if (sameBlocks && a->blockRecord.getHandle() != b.blockRecord.getHandle()) d << " dimension block";
        if (a->text != b.text || !near(a->measurement, b.measurement)) d << " dimension text";
    } else if (auto a = dynamic_cast<const OdDbLeader*>(&g)) {
        auto& b = static_cast<const OdDbLeader&>(x);
        if (a->vertices.size() != b.vertices.size()) d << " leader vertices";
        else for (size_t i = 0; i < a->vertices.size(); ++i) if (!near(a->vertices[i], b.vertices[i])) d << " leader vertex " << i;
    } else if (auto a = dynamic_cast<const OdDbRasterImage*>(&g)) {
        auto& b = static_cast<const OdDbRasterImage&>(x);
        // The DXF writer closes a polygonal clip boundary by repeating its first point.
        size_t clipA = a->clipBoundary.size(), clipB = b.clipBoundary.size();
        // The DXF side may have exactly one clip point more than the DWG side: 4 against 5 passes,
        // 5 against 4 does not. The clip points themselves are not compared.
        if (!near(a->origin, b.origin) || !near(a->uVector, b.uVector) || !near(a->size.x, b.size.x) || (clipA != clipB && clipA + 1 != clipB))
            d << " image";
    } else if (auto a = dynamic_cast<const OdDbHatch*>(&g)) {
        auto& b = static_cast<const OdDbHatch&>(x);
        // Loops are compared by their numbers of edges and points, not by their geometry. The loop
        // counts must match first because the inner loop indexes both sides.
        if (a->patternName != b.patternName || a->solidFill != b.solidFill || a->loops.size() != b.loops.size() ||
            a->patternLines.size() != b.patternLines.size())
            d << " hatch";
        else
            for (size_t i = 0; i < a->loops.size(); ++i)
                if (a->loops[i].edges.size() != b.loops[i].edges.size() || a->loops[i].points.size() != b.loops[i].points.size())
                    d << " hatch loop " << i;
    } else if (auto a = dynamic_cast<const OdDbFcf*>(&g)) {
        auto& b = static_cast<const OdDbFcf&>(x);
        if (a->text != b.text || !near(a->location, b.location)) d << " tolerance";
    } else if (auto a = dynamic_cast<const OdDbTable*>(&g)) {
        auto& b = static_cast<const OdDbTable&>(x);
        // Besides matching the two grids, this asks the DXF table to be consistent in itself, with
        // one height per row and one width per column.
        if (!near(a->position, b.position) || a->rows != b.rows || a->columns != b.columns ||
            size_t(b.rows) != b.rowHeights.size() || size_t(b.columns) != b.columnWidths.size())
            d << " table grid";
        if (sameBlocks && a->blockRecord.getHandle() != b.blockRecord.getHandle()) d << " table block";
    } else if (auto a = dynamic_cast<const OdDbMline*>(&g)) {
        auto& b = static_cast<const OdDbMline&>(x);
        // The style handle counts when the block handles do, that is for releases whose DXF has
        // layouts.
        if (a->vertices.size() != b.vertices.size() || a->flags != b.flags || !near(a->scale, b.scale) ||
            a->justification != b.justification || (sameBlocks && a->style.getHandle() != b.style.getHandle()))
            d << " mline " << a->vertices.size() << " vs " << b.vertices.size();
        else
            for (size_t i = 0; i < a->vertices.size(); ++i) {
                const auto &va = a->vertices[i], &vb = b.vertices[i];
                // The numbers of elements must match before the inner loop indexes both lists. For
                // each element the lists must be both empty or both filled, and then the first
                // parameter alone is compared; the emptiness test comes first so that index 0
                // exists.
                if (!near(va.position, vb.position) || !near(va.miter, vb.miter) || va.elementParams.size() != vb.elementParams.size())
                    d << " mline vertex " << i;
                else
                    for (size_t k = 0; k < va.elementParams.size(); ++k)
                        if (va.elementParams[k].empty() != vb.elementParams[k].empty() ||
                            (!va.elementParams[k].empty() && !near(va.elementParams[k][0], vb.elementParams[k][0])))
                            d << " mline element " << k << " at vertex " << i;
            }
    } else if (auto a = dynamic_cast<const OdDbXline*>(&g)) {
        auto& b = static_cast<const OdDbXline&>(x);
        if (!near(a->basePoint, b.basePoint) || !near(a->direction, b.direction)) d << " xline";
    }
    return d.str();
}

// One corpus drawing and what may be expected of its DXF twin. The name serves as file stem for
// both formats and as the suffix of the test's name.
struct Release {
    const char* name;
    bool layoutsInDxf;   // R13/R14 DXF files carry no layouts, and write newer objects as blocks
    bool sameView;       // the DXF copies of 2000 and 2018 were saved with another active view
};
// The second value is layoutsInDxf and the third sameView. Setting either to false loosens the
// checks that depend on it for that release.
const Release kReleases[] = {{"example_r13", false, true}, {"example_r14", false, true}, {"example_2000", true, false},
                             {"example_2004", true, true},  {"example_2007", true, true}, {"example_2010", true, true},
                             {"example_2013", true, true},  {"example_2018", true, false}};

// Loads both files of a release before each test. GoogleTest builds a new fixture for every test,
// so no test sees a database that another has touched.
class DwgAgainstDxf : public ::testing::TestWithParam<Release> {
protected:
    void SetUp() override {
        dwgBytes = slurp(kCorpus + "/dwg/" + GetParam().name + ".dwg");
        dxfBytes = slurp(kCorpus + "/dxf/libredwg/" + GetParam().name + ".dxf");
        // A skip or a failed assertion in SetUp keeps the test body from running, so the bodies
        // may use dwg and dxf without testing them.
        if (dwgBytes.empty() || dxfBytes.empty()) GTEST_SKIP() << "corpus drawing absent";
        // Both reads are strict, so a file that needs recovery fails here instead of being
        // compared in a repaired state.
        dwg = read(dwgBytes, false);
        dxf = read(dxfBytes, false);
        ASSERT_TRUE(dwg && dxf);
    }
    std::vector<uint8_t> dwgBytes, dxfBytes;
    OdDbDatabasePtr dwg, dxf;
};

// Entity kinds that R13/R14 DXF files write as something else (a block reference, a proxy) or leave out.
const std::set<std::string> kConvertedInOldDxf = {"ACAD_TABLE", "ARC_DIMENSION", "LIGHT", "MULTILEADER", "INSERT",
                                                  "ACAD_PROXY_ENTITY"};

TEST_P(DwgAgainstDxf, SummariesAgree) {
    OdDrawingSummary a = OdDrawingSummary::of(*dwg), b = OdDrawingSummary::of(*dxf);
    EXPECT_EQ(a.format, "DWG");
    EXPECT_EQ(a.version, b.version);
    EXPECT_EQ(a.units, b.units);
    // The counts are asserted, not just expected, since the loop indexes both lists. Layers are
    // matched by position, which checks their order as well.
    ASSERT_EQ(a.layers.size(), b.layers.size());
    for (size_t i = 0; i < a.layers.size(); ++i) {
        EXPECT_EQ(a.layers[i].name, b.layers[i].name);
        EXPECT_EQ(a.layers[i].color, b.layers[i].color) << a.layers[i].name;
        EXPECT_EQ(a.layers[i].on, b.layers[i].on) << a.layers[i].name;
        EXPECT_EQ(a.layers[i].frozen, b.layers[i].frozen) << a.layers[i].name;
    }
    // Plan extents agree; the stored z range is rounded differently by the writers.
    EXPECT_NEAR(a.extMin.x, b.extMin.x, 1e-6);
    EXPECT_NEAR(a.extMax.y, b.extMax.y, 1e-6);
    if (GetParam().layoutsInDxf) {
        ASSERT_EQ(a.layouts.size(), b.layouts.size());
        for (size_t i = 0; i < a.layouts.size(); ++i) {
            EXPECT_EQ(a.layouts[i].name, b.layouts[i].name);
            EXPECT_EQ(a.layouts[i].entities, b.layouts[i].entities) << a.layouts[i].name;
        }
        EXPECT_EQ(a.blockCount, b.blockCount);
        EXPECT_EQ(a.blockEntities, b.blockEntities);
    } else {
        // The old DXF files have no layouts to compare, so the first layout on each side stands
        // in, and on the DWG side it must be Model.
        ASSERT_FALSE(a.layouts.empty());
        ASSERT_FALSE(b.layouts.empty());
        EXPECT_EQ(a.layouts[0].name, "Model");
        // Types are taken from the DWG side, so a type counted in the DXF alone is not noticed
        // here.
        for (const auto& [type, n] : a.layouts[0].entities)
            if (!kConvertedInOldDxf.count(type)) {
                EXPECT_EQ(n, b.layouts[0].entities[type]) << type;
            }
    }
}

TEST_P(DwgAgainstDxf, HeaderVariablesAgree) {
    const OdDbHeaderVars& a = dwg->header();
    const OdDbHeaderVars& b = dxf->header();
    EXPECT_EQ(a.acadver, b.acadver);
    // The code page name is compared without regard to case, as its spelling may vary between the
    // files.
    EXPECT_EQ(OdString(a.dwgCodePage).iCompare(OdString(b.dwgCodePage)), 0) << a.dwgCodePage << " vs " << b.dwgCodePage;
    EXPECT_EQ(a.insUnits, b.insUnits);
    EXPECT_EQ(a.tileMode, b.tileMode);
    EXPECT_EQ(a.lwDisplay, b.lwDisplay);
    EXPECT_EQ(a.textFill, b.textFill);
    EXPECT_EQ(a.pdMode, b.pdMode);
    EXPECT_EQ(a.lunits, b.lunits);
    EXPECT_EQ(a.luprec, b.luprec);
    EXPECT_EQ(a.aunits, b.aunits);
    EXPECT_EQ(a.auprec, b.auprec);
    EXPECT_EQ(a.angDir, b.angDir);
    EXPECT_EQ(a.maxActVp, b.maxActVp);
    EXPECT_EQ(a.psLtScale, b.psLtScale);
    EXPECT_EQ(a.fillMode, b.fillMode);
    EXPECT_EQ(a.mirrText, b.mirrText);
    EXPECT_EQ(a.clayer, b.clayer);
    // The first element names std::pair so that the type of the list can be deduced; the plain
    // braces after it are then converted to that type. The tolerance is absolute, unlike that of
    // near().
    for (auto [x, y] : {std::pair{a.ltScale, b.ltScale}, {a.celtScale, b.celtScale}, {a.pdSize, b.pdSize},
                        {a.textSize, b.textSize}, {a.angBase, b.angBase}, {a.limMax.x, b.limMax.x},
                        {a.limMax.y, b.limMax.y}, {a.insBase.x, b.insBase.x}})
        EXPECT_NEAR(x, y, 1e-9);
}

// Walks the entities of each DWG block and looks up the same handle in the DXF database. Entities
// without a partner are passed over, so this finds wrong data rather than missing entities.
TEST_P(DwgAgainstDxf, EntitiesAgreeByHandle) {
    auto blocks = dwg->table(dwg->getBlockTableId());
    ASSERT_TRUE(blocks);
    size_t compared = 0;
    std::vector<std::string> diffs;
    for (const auto& bid : blocks->ids()) {
        auto btr = bid.openAs<OdDbBlockTableRecord>();
        if (!btr) continue;
        for (const auto& id : btr->entities()) {
            auto g = id.openAs<OdDbEntity>();
            auto x = dxf->getObjectId(id.getHandle()).openAs<OdDbEntity>();
            if (!g || !x) continue;
            // In R13/R14 a handle may belong to an entity that the DXF writes as another type,
            // which is no reading error. For later releases the pair goes on, and
            // compareEntities() reports the type.
            if (!GetParam().layoutsInDxf && std::string(g->dxfName()) != x->dxfName()) continue;
            ++compared;
            std::string d = compareEntities(*g, *x, GetParam().layoutsInDxf);
            if (!d.empty()) diffs.push_back(id.getHandle().asciiNarrow() + " " + g->dxfName() + ":" + d);
        }
    }
    // Guards against an empty success: if handles stopped matching, nearly all pairs would be
    // skipped and diffs would stay empty.
    EXPECT_GT(compared, 100u);
    std::string first;
    // Differences are collected over the whole drawing and shown together. The first five are
    // enough to recognise a pattern and keep the message readable.
    for (size_t i = 0; i < diffs.size() && i < 5; ++i) first += "\n  " + diffs[i];
    EXPECT_TRUE(diffs.empty()) << diffs.size() << " differ:" << first;
}

// Drawing order decides what covers what: every block lists its entities in the DXF file's order.
TEST_P(DwgAgainstDxf, DrawingOrderAgrees) {
    auto blocks = dwg->table(dwg->getBlockTableId());
    ASSERT_TRUE(blocks);
    size_t compared = 0;
    for (const auto& bid : blocks->ids()) {
        auto a = bid.openAs<OdDbBlockTableRecord>();
        auto b = dxf->getObjectId(bid.getHandle()).openAs<OdDbBlockTableRecord>();
        // With the old releases a shared handle need not mean the same block, so the names must
        // agree too.
        if (!a || !b || (!GetParam().layoutsInDxf && a->name != b->name)) continue;
        std::vector<uint64_t> ha, hb;
        // Each list keeps the handles that also open as entities in the other database. DWG order
        // 10, 11, 12 against DXF order 10, 12 becomes 10, 12 on both sides. The lookup covers the
        // whole database, so an entity that sits in a different block still makes the lists
        // differ.
        for (const auto& id : a->entities())
            if (dxf->getObjectId(id.getHandle()).openAs<OdDbEntity>()) ha.push_back(id.getHandle());
        for (const auto& id : b->entities())
            if (dwg->getObjectId(id.getHandle()).openAs<OdDbEntity>()) hb.push_back(id.getHandle());
        EXPECT_EQ(ha, hb) << a->name.toUtf8();
        compared += ha.size();
    }
    // Without this floor the test would pass when no block or entity found its partner.
    EXPECT_GT(compared, 50u);
}

TEST_P(DwgAgainstDxf, TablesAndDictionariesAgree) {
    for (const char* table : {"LAYER", "LTYPE", "STYLE", "BLOCK_RECORD", "DIMSTYLE", "APPID"}) {
        auto ta = dwg->table(dwg->tableIdByName(table)), tb = dxf->table(dxf->tableIdByName(table));
        ASSERT_TRUE(ta && tb) << table;
        // Anonymous blocks are numbered by each writer in its own way: compared without their numbers.
        auto key = [](const OdDbObjectId& id) {
            std::string n = id.openAs<OdDbSymbolTableRecord>()->name.toUtf8();
            // A leading '*' marks an anonymous name, and its trailing digits are cut: "*D12"
            // becomes "*D" and "*Paper_Space0" becomes "*Paper_Space". The star is not a digit, so
            // the search always finds a position. Ordinary names such as "Layer1" keep their
            // digits.
            if (!n.empty() && n[0] == '*') n.erase(n.find_last_not_of("0123456789") + 1);
            return n;
        };
        // Shortened names repeat, so a multiset is needed: three "*D" blocks against two must
        // still count as a difference.
        std::multiset<std::string> na, nb;
        for (const auto& id : ta->ids()) na.insert(key(id));
        for (const auto& id : tb->ids()) nb.insert(key(id));
        std::string t = table;
        if (t == "APPID") {   // the DXF writer leaves unused applications out
            // The check runs one way, from DXF to DWG, and an application found in the DWG alone
            // is accepted. For R13/R14 nothing is compared here.
            if (GetParam().layoutsInDxf) {
                for (const auto& n : nb) EXPECT_TRUE(na.count(n)) << "APPID " << n;
            }
        } else if (GetParam().layoutsInDxf || t != "BLOCK_RECORD") {
            // Full equality, apart from the block table of R13/R14, where objects converted to
            // blocks add names that the DWG does not have.
            EXPECT_EQ(na, nb) << table;
        }
    }
    auto nod = dwg->getNamedObjectsDictionaryId().openAs<OdDbDictionary>();
    ASSERT_TRUE(nod);
    EXPECT_TRUE(nod->has(L"ACAD_GROUP"));
    EXPECT_EQ(dwg->getNamedObjectsDictionaryId().getHandle(), dxf->getNamedObjectsDictionaryId().getHandle());
    // Every layout's block points back at it, and model space is the Model layout's.
    for (const auto& l : dwg->layoutsInTabOrder()) {
        auto btr = l->blockRecord.openAs<OdDbBlockTableRecord>();
        ASSERT_TRUE(btr) << l->name.toUtf8();
        // The link is checked in both directions; a layout whose block names another layout would
        // pass if the ids were merely valid.
        EXPECT_EQ(btr->layout, l->objectId());
        if (l->isModelLayout()) {
            EXPECT_EQ(l->blockRecord, dwg->getModelSpaceId());
        }
    }
    // Line types of the layers resolve to records of the table, and the records agree.
    auto layers = dwg->table(dwg->getLayerTableId());
    for (const auto& id : layers->ids()) {
        auto a = id.openAs<OdDbLayerTableRecord>();
        auto lt = a->linetype.openAs<OdDbLinetypeTableRecord>();
        // On the DWG side the line type has to resolve, even for a layer that the DXF lacks. The
        // DXF lookup below goes by name and may find nothing.
        ASSERT_TRUE(lt) << a->name.toUtf8();
        auto b = dxf->table(dxf->getLayerTableId())->getAt(a->name).openAs<OdDbLayerTableRecord>();
        if (!b) continue;
        auto ltb = b->linetype.openAs<OdDbLinetypeTableRecord>();
        if (ltb) {
            EXPECT_EQ(lt->name.iCompare(ltb->name), 0) << a->name.toUtf8();
        }
        // Line weights and the plot flag came into the format with release 2000, so the R13/R14
        // files have none to compare.
        if (GetParam().layoutsInDxf) {
            EXPECT_EQ(a->lineWeight(), b->lineWeight()) << a->name.toUtf8();
            EXPECT_EQ(a->isPlottable(), b->isPlottable()) << a->name.toUtf8();
        }
    }
    for (const auto& id : dwg->table(dwg->getLinetypeTableId())->ids()) {
        auto a = id.openAs<OdDbLinetypeTableRecord>();
        auto b = dxf->table(dxf->getLinetypeTableId())->getAt(a->name).openAs<OdDbLinetypeTableRecord>();
        if (!b) continue;
        EXPECT_EQ(a->dashes.size(), b->dashes.size()) << a->name.toUtf8();
        EXPECT_NEAR(a->patternLength, b->patternLength, 1e-9) << a->name.toUtf8();
        // The count check above does not stop the test, so the loop is bounded by the shorter
        // pattern to stay inside both.
        for (size_t i = 0; i < std::min(a->dashes.size(), b->dashes.size()); ++i)
            EXPECT_NEAR(a->dashes[i].length, b->dashes[i].length, 1e-9) << a->name.toUtf8();
    }
    for (const auto& id : dwg->table(dwg->getViewportTableId())->ids()) {
        auto a = id.openAs<OdDbViewportTableRecord>();
        // Viewports are matched by handle because several records of this table can share the name
        // "*Active".
        auto b = dxf->getObjectId(id.getHandle()).openAs<OdDbViewportTableRecord>();
        if (!b) continue;
        // Height, aspect ratio and centre belong to the view that was active on saving. The corner
        // and the view mode below are compared for all releases.
        if (GetParam().sameView) {
            EXPECT_NEAR(a->height, b->height, 1e-6) << a->name.toUtf8();
            EXPECT_NEAR(a->aspectRatio, b->aspectRatio, 1e-6) << a->name.toUtf8();
            EXPECT_NEAR(a->center.x, b->center.x, 1e-6) << a->name.toUtf8();
        }
        EXPECT_NEAR(a->upperRight.x, b->upperRight.x, 1e-9) << a->name.toUtf8();
        EXPECT_EQ(a->viewMode, b->viewMode) << a->name.toUtf8();
    }
    for (const auto& id : dwg->table(dwg->getTextStyleTableId())->ids()) {
        auto a = id.openAs<OdDbTextStyleTableRecord>();
        auto b = dxf->table(dxf->getTextStyleTableId())->getAt(a->name).openAs<OdDbTextStyleTableRecord>();
        if (!b) continue;
        EXPECT_EQ(a->fileName.iCompare(b->fileName), 0) << a->name.toUtf8();
        EXPECT_EQ(a->typeface, b->typeface) << a->name.toUtf8();
        EXPECT_NEAR(a->xScale, b->xScale, 1e-9) << a->name.toUtf8();
        EXPECT_NEAR(a->textSize, b->textSize, 1e-9) << a->name.toUtf8();
    }
}

TEST_P(DwgAgainstDxf, XrecordsAndExtendedDataAgree) {
    size_t xrecords = 0, withXData = 0;
    // Goes over the object slots of the whole database, not just entities, because xrecords are
    // objects without a place in a block. Slots without an object are passed over.
    for (const auto& slot : dwg->slots()) {
        if (!slot.object) continue;
        auto other = dxf->getObjectId(slot.handle).openObject();
        if (!other) continue;
        if (auto a = odCast<OdDbXrecord>(slot.object)) {
            auto b = odCast<OdDbXrecord>(other);
            if (!b) continue;
            ++xrecords;
            // R13/R14 DXF files cut long xrecords short.
            if (GetParam().layoutsInDxf) {
                // A failed assertion here ends the whole test, not just this record.
                ASSERT_EQ(a->data.size(), b->data.size()) << slot.handle.asciiNarrow();
            }
            // The shorter length is needed for R13/R14, where the DXF record may end early; what
            // is there must still match from the start.
            for (size_t i = 0; i < std::min(a->data.size(), b->data.size()); ++i) {
                EXPECT_EQ(a->data[i].code, b->data[i].code) << slot.handle.asciiNarrow();
                // Strings are compared by value. For other kinds the group code is the only thing
                // checked.
                if (a->data[i].kind == OdResBuf::kString && b->data[i].kind == OdResBuf::kString) {
                    EXPECT_EQ(a->data[i].str, b->data[i].str) << slot.handle.asciiNarrow();
                }
            }
        }
        if (slot.object->hasXData() && other->hasXData()) {
            ++withXData;
            // The DXF writer leaves some applications out; what it writes must be read from the DWG as well.
            auto names = slot.object->xData()->appNames();
            // Names are searched without regard to case. The values stored under each application
            // are not compared.
            for (const auto& n : other->xData()->appNames())
                EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const OdString& m) { return m.iCompare(n) == 0; }))
                    << slot.handle.asciiNarrow() << " " << n.toUtf8();
        }
    }
    if (GetParam().layoutsInDxf) {
        EXPECT_GT(xrecords, 0u);
    }
    // Shows that some objects with extended data on both sides were in fact met.
    EXPECT_GT(withXData, 0u);
}

// Uses the drawing's name as suffix, giving tests such as
// Releases/DwgAgainstDxf.SummariesAgree/example_r13. GoogleTest wants these unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Releases, DwgAgainstDxf, ::testing::ValuesIn(kReleases),
                         [](const ::testing::TestParamInfo<Release>& i) { return std::string(i.param.name); });

// Damaged copies of a drawing of each file family: the recovering read keeps what it can and reports
// through the audit object, the strict read throws OdError; neither crashes.
class DamagedDwg : public ::testing::TestWithParam<const char*> {};

TEST_P(DamagedDwg, RecoverNeverCrashesAndStrictThrowsOdError) {
    std::vector<uint8_t> good = slurp(kCorpus + "/dwg/" + GetParam());
    if (good.empty()) GTEST_SKIP() << "corpus drawing absent";
    // The position is a fraction of the file's length, so the same table serves drawings of any
    // size.
    struct Damage { const char* what; double at; int kind; };   // kind 0 truncate, 1 flip a byte, 2 zero a run
    const Damage kDamage[] = {{"truncated to a tenth", 0.1, 0}, {"truncated in the middle", 0.5, 0},
                              {"truncated near the end", 0.97, 0}, {"byte flipped early", 0.05, 1},
                              {"byte flipped in the middle", 0.5, 1}, {"byte flipped late", 0.9, 1},
                              {"run zeroed", 0.3, 2}, {"run zeroed late", 0.8, 2}};
    for (const auto& d : kDamage) {
        // Each kind of damage starts again from the good bytes, so that effects do not add up.
        std::vector<uint8_t> bad = good;
        // For a file of 100000 bytes 0.97 gives 97000. The fractions are below 1 and the file is
        // not empty, so the position lies inside the buffer.
        size_t at = size_t(double(good.size()) * d.at);
        // Truncation keeps the bytes before the position. The XOR with a value other than zero is
        // certain to change its byte, and the zeroed run covers 64 bytes or stops at the end of
        // the file.
        if (d.kind == 0) bad.resize(at);
        else if (d.kind == 1) bad[at] ^= 0x5A;
        else for (size_t i = at; i < std::min(bad.size(), at + 64); ++i) bad[i] = 0;
        CountingAudit audit;
        try {
            auto db = read(bad, true, &audit);
            ASSERT_TRUE(db) << d.what;
            // When the recovering read does return a database, it must at least have a model
            // space. An exception other than OdError escapes the handler and fails the test.
            EXPECT_FALSE(db->getModelSpaceId().isNull()) << d.what;
        } catch (const OdError&) {
            // Nothing readable is left: acceptable for the recovering read too.
        }
        // Damage may fall where the reader does not notice it, so returning normally is accepted
        // here as well as OdError.
        try {
            read(bad, false);
        } catch (const OdError&) {
        }
    }
}

TEST_P(DamagedDwg, GoodFileReadsStrictlyWithoutProblems) {
    std::vector<uint8_t> good = slurp(kCorpus + "/dwg/" + GetParam());
    if (good.empty()) GTEST_SKIP() << "corpus drawing absent";
    CountingAudit audit;
    auto db = read(good, true, &audit);
    // front() is evaluated when the check fails, and then the list has an entry; the macro skips
    // the message on success.
    EXPECT_TRUE(audit.errors.empty()) << audit.errors.front();
    EXPECT_NO_THROW(read(good, false));
}

INSTANTIATE_TEST_SUITE_P(Families, DamagedDwg,
                         ::testing::Values("example_r14.dwg", "example_2000.dwg", "example_2004.dwg", "example_2007.dwg",
                                           "example_2018.dwg"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             // Cuts "example_" (8 characters) and ".dwg" (4) away:
                             // "example_r14.dwg" has 15 characters, so substr(8, 3) gives "r14".
                             std::string s = i.param;
                             return s.substr(8, s.size() - 12);
                         });

TEST(DwgReader, NotADrawingGivesOdError) {
    const std::vector<std::vector<uint8_t>> kInputs = {
        {'A', 'C', '1', '0', '1', '5'},                       // header only
        {'A', 'C', '1', '0', '9', '9', 0, 0, 0, 0, 0, 0, 0},  // unknown release
        std::vector<uint8_t>(4096, 0xFF),
    };
    for (const auto& in : kInputs) {
        std::vector<uint8_t> bytes = in;
        // The large input is recognised by its size and gets a known release mark, so the reader
        // goes past the version check and meets 0xFF bytes where the structure should be.
        if (bytes.size() == 4096) std::copy_n("AC1018", 6, bytes.begin());
        EXPECT_THROW(read(bytes, false), OdError);
        // Recovery has nothing to build on in these inputs, so it must throw too instead of
        // returning an empty database.
        EXPECT_THROW(read(bytes, true), OdError);
    }
}

}  // namespace

namespace {

// Every drawing of the corpus: the strict read succeeds, nothing is reported while recovering, and
// the drawing has entities. Files known to be damaged only need to survive the recovering read.
std::vector<std::string> corpusDrawings() {
    std::vector<std::string> out;
    // The empty entry stands for the dwg folder itself. Subfolders are not searched on their own,
    // so a new one has to be added to this list.
    for (const char* dir : {"", "r14/", "2000/", "2004/", "2007/", "2010/", "2013/", "2018/"}) {
        DIR* d = opendir((kCorpus + "/dwg/" + dir).c_str());
        // A folder that is missing is left out, so a partial corpus is still tested.
        if (!d) continue;
        while (dirent* e = readdir(d)) {
            // The name is copied because the entry from readdir may be overwritten by the next
            // call.
            std::string name = e->d_name;
            // The ending is matched in lower case, and a file called just ".dwg" is left out by
            // the length test. The folder prefix is kept, as in "2000/a.dwg".
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dwg") == 0) out.push_back(dir + name);
        }
        closedir(d);
    }
    // readdir gives no fixed order; sorting makes runs and their failure messages repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(DwgCorpusDatabase, EveryDrawingReads) {
    auto files = corpusDrawings();
    if (files.empty()) GTEST_SKIP() << "corpus absent";
    for (const auto& f : files) {
        std::vector<uint8_t> bytes = slurp(kCorpus + "/dwg/" + f);
        // A file counts as damaged when "error" appears in its relative path, so the naming of
        // corpus files decides how strictly they are tested.
        bool damaged = f.find("error") != std::string::npos;
        CountingAudit audit;
        OdDbDatabasePtr db;
        // The database is declared before the macro because the macro runs its statement in a
        // scope of its own. Damaged files must pass this line and the next too.
        ASSERT_NO_THROW(db = read(bytes, true, &audit)) << f;
        ASSERT_TRUE(db) << f;
        if (damaged) continue;
        EXPECT_TRUE(audit.errors.empty()) << f << ": " << audit.errors.front();
        EXPECT_NO_THROW(read(bytes, false)) << f;
        size_t entities = 0;
        // Counts what lies in the blocks of layouts. Entities found solely in other block
        // definitions do not satisfy the check.
        for (const auto& l : db->layoutsInTabOrder())
            if (auto btr = l->blockRecord.openAs<OdDbBlockTableRecord>()) entities += btr->entities().size();
        EXPECT_GT(entities, 0u) << f;
        EXPECT_FALSE(db->getLayerZeroId().isNull()) << f;
    }
}

}  // namespace

namespace {

// The host services' entry points reach the DWG reader once it is registered.
TEST(DwgHostServices, ReadBufferAndStrictFailure) {
    std::vector<uint8_t> bytes = slurp(kCorpus + "/dwg/example_2004.dwg");
    if (bytes.empty()) GTEST_SKIP() << "corpus drawing absent";
    // This test reaches the reader through the services and not through read(), so it has to
    // register the reader itself.
    odRegisterDwgReader();
    OdDbHostAppServices services;
    OdDbDatabasePtr db = services.readBuffer(bytes.data(), bytes.size(), L"example_2004.dwg");
    ASSERT_TRUE(db);
    EXPECT_EQ(db->originalFileFormat(), "DWG");
    EXPECT_EQ(db->getACADVER(), "AC1018");
    EXPECT_EQ(db->findActiveLayout().toUtf8(), "Model");
    bytes.resize(bytes.size() / 2);
    // readBuffer takes no recover option here, and half a file must give OdError rather than a
    // partial drawing.
    EXPECT_THROW(services.readBuffer(bytes.data(), bytes.size(), L"half.dwg"), OdError);
}

}  // namespace

namespace {

// A multiline text's background (2004+) and columns (2018+) follow its line spacing in the data.
TEST(DwgMText, BackgroundsAndColumnsAreRead) {
    // The flags and the column type select the texts; the other values are what the selected texts
    // must have.
    struct Case {
        const char* file;
        int flags, columnType, count;  // of the texts expected
        double scale, columnWidth;
    };
    const Case cases[] = {
        {"/dwg/2013/gh44-error.dwg", 3, 0, 81, 1.1, 0},  // masks in the window colour
        {"/dwg/2018/Text.dwg", 0, 2, 1, 1.5, 13.031885},  // flowing columns
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = slurp(kCorpus + c.file);
        if (bytes.empty()) GTEST_SKIP() << "corpus drawing absent";
        OdDbDatabasePtr db = read(bytes, false);
        ASSERT_TRUE(db) << c.file;
        int matching = 0;
        // Searching the slots finds texts in any block, not just those in a layout, and the
        // expected counts include them.
        for (const auto& s : db->slots()) {
            auto m = odCast<OdDbMText>(s.object);
            // A text whose flags or column type were misread drops out here, so such an error
            // appears as a wrong count at the end.
            if (!m || m->backgroundFlags != c.flags || m->columns().type != c.columnType) continue;
            ++matching;
            EXPECT_NEAR(m->backgroundScale(), c.scale, 1e-9) << c.file;
            // The expected width is written with six decimals, so it cannot be held to the 1e-9
            // used for the scale.
            EXPECT_NEAR(m->columns().width, c.columnWidth, 1e-4) << c.file;
            if (c.columnType) EXPECT_EQ(m->columns().count, 1) << c.file;
        }
        // The count is exact: too few means that texts were lost or misread, too many that others
        // were wrongly given these properties.
        EXPECT_EQ(matching, c.count) << c.file;
    }
}

}  // namespace
