// The one-entity drawings saved in several releases decode to the same geometry in each.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "kit/dwg/DwgFile.h"
#include "kit/dwg/EntityDecoders.h"

namespace {

// Reads one named drawing from each release folder that has it, turns its lines, circles, arcs,
// points and lightweight polylines into one text, and compares the texts. The first release that
// gives a non-empty text sets the reference for the later ones. Equality is on the whole string,
// so the order of entities counts as well as their rounded coordinates, while objects of other
// types leave no trace in it.
const std::string kDir = std::string(QUILLON_CORPUS_DIR) + "/dwg/";
const char* const kReleases[] = {"2000", "2004", "2007", "2010", "2013", "2018"};

// Formats may use at most five conversions, all for doubles; arguments a format doesn't use are
// ignored by snprintf. Text beyond 159 characters would be cut.
std::string fmt(const char* f, double a, double b, double c = 0, double d = 0, double e = 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, f, a, b, c, d, e);
    return buf;
}

// The decoded simple entities of a file, in object-map order, printed to 4 decimals.
std::string summary(const dwg::DwgFile& f) {
    std::string s;
    f.forEachObject([&](const dwg::ObjectRecord& o) {
        const std::string n = f.typeName(o.type);
        const dwg::Version v = f.version();
        if (n == "LINE") {
            auto d = dwg::decodeLine(o, v);
            s += fmt("L(%.4f,%.4f)-(%.4f,%.4f) ", d.start.x, d.start.y, d.end.x, d.end.y);
        } else if (n == "CIRCLE") {
            auto d = dwg::decodeCircle(o, v);
            s += fmt("C(%.4f,%.4f r%.4f) ", d.center.x, d.center.y, d.radius);
        } else if (n == "ARC") {
            auto d = dwg::decodeArc(o, v);
            s += fmt("A(%.4f,%.4f r%.4f %.4f..%.4f) ", d.center.x, d.center.y, d.radius, d.startAngle, d.endAngle);
        } else if (n == "POINT") {
            auto d = dwg::decodePoint(o, v);
            s += fmt("P(%.4f,%.4f) ", d.position.x, d.position.y);
        } else if (n == "LWPOLYLINE") {
            // Only the point count and the first vertex are printed. The count is cast because fmt
            // passes doubles, and %.0f prints 4.0 as 4.
            auto d = dwg::decodeLwPolyline(o, v);
            s += fmt("W(%.0f pts, %.4f,%.4f) ", double(d.points.size()), d.points.front().x, d.points.front().y);
        }
    });
    return s;
}

class EntityFile : public ::testing::TestWithParam<const char*> {};

TEST_P(EntityFile, SameGeometryInEveryRelease) {
    std::string reference, referenceRelease;
    for (const char* rel : kReleases) {
        const std::string path = kDir + rel + "/" + GetParam();
        if (!std::ifstream(path).good()) continue;
        dwg::DwgFile f = dwg::DwgFile::fromFile(path);
        std::string s = summary(f);
        // An empty text fails here and leaves the reference unset, so the next release can still
        // supply it.
        EXPECT_FALSE(s.empty()) << path;
        if (reference.empty()) {
            reference = s;
            referenceRelease = rel;
        } else {
            EXPECT_EQ(s, reference) << path << " differs from release " << referenceRelease;
        }
    }
    if (reference.empty()) GTEST_SKIP() << GetParam() << " absent";
}

INSTANTIATE_TEST_SUITE_P(Corpus, EntityFile,
                         ::testing::Values("Line.dwg", "circle.dwg", "Arc.dwg", "Point.dwg", "Polyline.dwg",
                                           "Polygon.dwg", "Donut.dwg"),
                         [](const auto& info) {
                             // Drops the four characters of ".dwg", so "Line.dwg" becomes "Line";
                             // gtest doesn't accept a dot in a test name.
                             std::string s = info.param;
                             return s.substr(0, s.size() - 4);
                         });

}  // namespace
