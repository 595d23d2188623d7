// The corpus drawing saved in every release: each release reads, and the releases agree.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "kit/dwg/Crc.h"
#include "kit/dwg/DwgFile.h"
#include "kit/dwg/EntityDecoders.h"

namespace {

// Reads one drawing saved in eight releases and checks that the files open, carry matching
// checksums and decode to the same counts, names and header references. The kReleases table feeds
// the parameterized tests, which build a path from kDir, skip when the file is absent and open
// their own DwgFile, so no state passes between them. countTypes is the shared decoding pass: its
// callers hand in a list for failures and look at it afterwards. A last test walks the subfolders
// by release and puts the .dwg files there through the same pass.
const std::string kDir = std::string(QUILLON_CORPUS_DIR) + "/dwg/";

bool exists(const std::string& p) { return std::ifstream(p).good(); }

// The version is both the value the reader must report and the switch for expectations that hold
// only from, or up to, some release.
struct Release {
    const char* file;
    dwg::Version version;
};
const Release kReleases[] = {
    {"example_r13.dwg", dwg::Version::R13},    {"example_r14.dwg", dwg::Version::R14},
    {"example_2000.dwg", dwg::Version::R2000}, {"example_2004.dwg", dwg::Version::R2004},
    {"example_2007.dwg", dwg::Version::R2007}, {"example_2010.dwg", dwg::Version::R2010},
    {"example_2013.dwg", dwg::Version::R2013}, {"example_2018.dwg", dwg::Version::R2018},
};

// Cuts the eight characters of "example_" and the four of ".dwg": "example_r13.dwg" has 15
// characters, so substr(8, 3) gives "r13". A new table entry must keep this shape and give a
// unique result of letters, digits or underscores, as GoogleTest requires of parameter names.
std::string releaseName(const ::testing::TestParamInfo<Release>& info) {
    std::string s = info.param.file;
    return s.substr(8, s.size() - 12);
}

// Counts objects by DXF type name; every object must parse and decode where a decoder exists.
std::map<std::string, size_t> countTypes(const dwg::DwgFile& f, std::vector<std::string>& failures) {
    std::map<std::string, size_t> counts;
    f.forEachObject([&](const dwg::ObjectRecord& o) {
        std::string name = f.typeName(o.type);
        // Counted before decoding, so an object whose decoder throws still shows in the totals.
        ++counts[name];
        try {
            // Decoded values are dropped, since only a throw matters here. Types without a branch
            // are counted but not decoded.
            if (name == "LINE") dwg::decodeLine(o, f.version());
            else if (name == "CIRCLE") dwg::decodeCircle(o, f.version());
            else if (name == "ARC") dwg::decodeArc(o, f.version());
            else if (name == "POINT") dwg::decodePoint(o, f.version());
            else if (name == "TEXT") dwg::decodeText(o, f.version(), f.codePage());
            else if (name == "LWPOLYLINE") dwg::decodeLwPolyline(o, f.version());
            else if (name == "LAYER") dwg::decodeLayer(o, f.version(), f.codePage());
        } catch (const dwg::DwgError& e) {
            // Catching inside the callback lets the walk go on, so one bad object does not hide
            // later ones.
            failures.push_back(name + ": " + e.what());
        }
    });
    return counts;
}

class ExampleRelease : public ::testing::TestWithParam<Release> {};

TEST_P(ExampleRelease, ReadsStrictlyWithEveryObject) {
    const std::string path = kDir + GetParam().file;
    if (!exists(path)) GTEST_SKIP() << path << " absent";
    dwg::DwgFile f = dwg::DwgFile::fromFile(path, dwg::ReadMode::Strict);
    EXPECT_EQ(f.version(), GetParam().version);
    EXPECT_FALSE(f.sections().empty());
    EXPECT_TRUE(f.header().crcOk);
    EXPECT_FALSE(f.header().raw.empty());
    // Fatal, because with an empty map the checks on each object would pass without running.
    ASSERT_FALSE(f.objectMap().empty());
    EXPECT_GT(f.classes().size(), 10u);
    for (const auto& c : f.classes()) EXPECT_FALSE(c.dxfName.utf8().empty()) << "class " << c.number;

    size_t n = 0;
    f.forEachObject([&](const dwg::ObjectRecord& o) {
        ++n;
        EXPECT_EQ(o.handle, o.mapHandle);
        EXPECT_TRUE(o.crcOk);
        // The CRC itself, also where the reader left it to the pages' checks.
        const uint8_t* start = f.objectsData() + o.offset;
        // The stored CRC is the two bytes just past the body, low byte first: 0x34 0x12 reads as
        // 0x1234.
        const uint16_t stored = static_cast<uint16_t>(o.body[o.size] | (o.body[o.size + 1] << 8));
        // The sum starts at the record, not at its body, so the bytes ahead of the body count too:
        // 2 bytes ahead and a size of 40 make 42 bytes.
        EXPECT_EQ(dwg::crc16(start, size_t(o.body - start) + o.size, 0xC0C1), stored) << o.handle;
        // Equality is allowed, as a range of bits may be empty.
        EXPECT_LE(o.dataStartBit, o.dataEndBit);
        EXPECT_LE(o.handleStartBit, o.handleEndBit);
    });
    // One callback per map entry is expected; a skipped object would leave n short.
    EXPECT_EQ(n, f.objectMap().size());
    EXPECT_EQ(f.problemCount(), 0u);
    if (f.version() <= dwg::Version::R2000) {
        EXPECT_TRUE(f.secondHeader().found);
        EXPECT_EQ(std::string(f.secondHeader().versionId), dwg::versionId(f.version()));
    }
}

TEST_P(ExampleRelease, DecodesTheSameDrawing) {
    const std::string path = kDir + GetParam().file;
    if (!exists(path)) GTEST_SKIP() << path << " absent";
    dwg::DwgFile f = dwg::DwgFile::fromFile(path);
    std::vector<std::string> failures;
    auto counts = countTypes(f, failures);
    // GoogleTest evaluates the streamed message only on failure, so front() is not called on an
    // empty list.
    EXPECT_TRUE(failures.empty()) << failures.front();

    // Known to every release of this drawing.
    EXPECT_EQ(counts["ARC"], 5u);
    // operator[] yields 0 for a type that did not occur, so a missing type shows as a wrong count.
    EXPECT_EQ(counts["CIRCLE"], 1u);
    EXPECT_EQ(counts["TEXT"], 2u);
    EXPECT_EQ(counts["POINT"], 46u);
    EXPECT_EQ(counts["LAYER"], 5u);
    EXPECT_EQ(counts["ELLIPSE"], 1u);
    EXPECT_EQ(counts["SPLINE"], 2u);
    if (GetParam().version >= dwg::Version::R14) {
        // R13 has no lightweight polylines or hatches: it stores them as polylines and a block of
        // lines (and solids), so those counts differ there.
        EXPECT_EQ(counts["LINE"], 68u);
        EXPECT_EQ(counts["LWPOLYLINE"], 11u);
        EXPECT_EQ(counts["HATCH"], 1u);
        EXPECT_EQ(counts["INSERT"], 10u);
        EXPECT_EQ(counts["MTEXT"], 18u);
        EXPECT_EQ(counts["SOLID"], 15u);
        EXPECT_EQ(counts["BLOCK_HEADER"], 16u);
    }

    // The decoded values agree too: the text and layer names of the drawing.
    std::vector<std::string> texts, layers;
    // Names are collected in the order of the walk and compared in that order, so the releases
    // must agree on the sequence as well as on the names.
    f.forEachObject([&](const dwg::ObjectRecord& o) {
        if (o.type == dwg::ObjectType::Text) texts.push_back(dwg::decodeText(o, f.version(), f.codePage()).value.utf8());
        if (o.type == dwg::ObjectType::Layer) layers.push_back(dwg::decodeLayer(o, f.version(), f.codePage()).name.utf8());
        if (o.type == dwg::ObjectType::Circle) {
            dwg::CircleData c = dwg::decodeCircle(o, f.version());
            EXPECT_NEAR(c.radius, 130.049, 1e-3);
        }
    });
    EXPECT_EQ(texts, (std::vector<std::string>{"teksto simpla", "xx"}));
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(layers.size(), 5u);
    EXPECT_EQ(layers[0], "0");
    // R13 and R14 names are upper case without spaces.
    EXPECT_EQ(layers[1], GetParam().version <= dwg::Version::R14 ? "TAVOLO_2" : "Tavolo 2");
}

TEST_P(ExampleRelease, HeaderVariablesPointAtTheControlObjects) {
    const std::string path = kDir + GetParam().file;
    if (!exists(path)) GTEST_SKIP() << path << " absent";
    dwg::DwgFile f = dwg::DwgFile::fromFile(path);
    const dwg::HeaderVariables& h = f.header();
    ASSERT_TRUE(h.decoded);
    EXPECT_TRUE(h.tileMode);
    EXPECT_EQ(h.ltScale, 1.0);
    EXPECT_EQ(h.insUnits, GetParam().version >= dwg::Version::R2000 ? 4 : 0);   // millimetres
    EXPECT_LT(h.extMin.x, h.extMax.x);
    EXPECT_EQ(h.currentLayer.value, 0x8Au);
    EXPECT_EQ(h.modelSpaceBlock.value, 0x1Fu);
    // Each control handle names an object of the matching type; the seed lies above every handle.
    std::map<uint64_t, uint16_t> typeOf;
    uint64_t highest = 0;
    f.forEachObject([&](const dwg::ObjectRecord& o) {
        typeOf[o.handle] = o.type;
        highest = std::max(highest, o.handle);
    });
    // A handle that names no object gets type 0 from operator[], so a dangling reference fails as
    // a type mismatch.
    EXPECT_EQ(typeOf[h.blockControl.value], dwg::ObjectType::BlockControl);
    EXPECT_EQ(typeOf[h.layerControl.value], dwg::ObjectType::LayerControl);
    EXPECT_EQ(typeOf[h.styleControl.value], dwg::ObjectType::StyleControl);
    EXPECT_EQ(typeOf[h.ltypeControl.value], dwg::ObjectType::LtypeControl);
    EXPECT_EQ(typeOf[h.dimStyleControl.value], dwg::ObjectType::DimStyleControl);
    EXPECT_EQ(typeOf[h.dictionaryNamedObjects.value], dwg::ObjectType::Dictionary);
    EXPECT_EQ(typeOf[h.modelSpaceBlock.value], dwg::ObjectType::BlockHeader);
    EXPECT_EQ(typeOf[h.currentLayer.value], dwg::ObjectType::Layer);
    // Strictly greater: a seed equal to a handle in use would hand out that handle again.
    EXPECT_GT(h.handSeed, highest);
}

INSTANTIATE_TEST_SUITE_P(Corpus, ExampleRelease, ::testing::ValuesIn(kReleases), releaseName);

TEST(CorpusFolders, EveryEntityFileReads) {
    size_t files = 0;
    for (const char* sub : {"2000", "2004", "2007", "2010", "2013", "2018", "r14"}) {
        const std::string dir = kDir + sub;
        DIR* d = opendir(dir.c_str());
        // A missing folder is passed over, so a partial corpus still tests what it has.
        if (!d) continue;
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            // The length is tested first because size() - 4 would wrap round for a shorter name.
            if (name.size() < 4 || name.substr(name.size() - 4) != ".dwg") continue;
            // Counted before reading, so a file that fails to open is not mistaken for an absent
            // corpus.
            ++files;
            const std::string path = dir + "/" + name;
            try {
                dwg::DwgFile f = dwg::DwgFile::fromFile(path);
                std::vector<std::string> failures;
                countTypes(f, failures);
                EXPECT_TRUE(failures.empty()) << path << ": " << failures.front();
                EXPECT_FALSE(f.objectMap().empty()) << path;
            } catch (const dwg::DwgError& e) {
                // A non-fatal failure keeps the loop going to the next file and on to closedir.
                ADD_FAILURE() << path << ": " << e.what();
            }
        }
        closedir(d);
    }
    if (files == 0) GTEST_SKIP() << "no corpus folders";
}

}  // namespace
