// The DWG benchmark drawing of tools/bench: its page codecs against the kit's decompressors, and drawings of
// every release layout that read strictly to their source's objects plus the copies.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kit/DrawingSummary.h"
#include "kit/db/Db.h"
#include "kit/dwg/Decompressor2004.h"
#include "kit/dwg/Decompressor2007.h"
#include "kit/dwg/DwgFile.h"
#include "kit/dwg/DwgReader.h"
#include "tools/bench/BenchDwg.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Random bytes, runs, text-like data and repeats near and far, in the sizes of pages and their tails.
std::vector<Bytes> samples() {
    // The fixed seed gives the same samples on every run, so a failing size can be reproduced.
    std::mt19937 rng(19);
    std::vector<Bytes> out;
    for (size_t size : {8, 9, 31, 33, 300, 5000, 0x7400}) {
        Bytes random(size), runs(size), text(size), far(size);
        for (size_t i = 0; i < size; ++i) {
            random[i] = static_cast<uint8_t>(rng());
            // The byte value steps up every 300 positions: sizes up to 300 are all zeros, while
            // 5000 bytes hold 17 runs, the last one shorter.
            runs[i] = static_cast<uint8_t>((i / 300) & 0xFF);
            // The literal has 27 characters before its terminator, so the modulo covers the whole
            // text and never picks the zero byte. The random step of 0 to 2 breaks up exact
            // repeats.
            text[i] = static_cast<uint8_t>("LINE 0 AcDbEntity 10 20 30 "[(i * 7 + rng() % 3) % 27]);
            // The second half repeats the first at a distance of size / 2, from 4 bytes for size 8
            // up to 14848 for 0x7400. With an odd size the last byte copies one that is itself a
            // copy: for size 9, far[8] takes far[4], which came from far[0].
            far[i] = i < size / 2 ? static_cast<uint8_t>(rng()) : far[i - size / 2];
        }
        out.insert(out.end(), {random, runs, text, far});
    }
    return out;
}

TEST(BenchDrawingCodecs, RoundTripThroughTheDecompressors) {
    for (const Bytes& s : samples()) {
        Bytes c4 = benchdwg::compress2004(s.data(), s.size());
        EXPECT_EQ(dwg::decompress2004(c4.data(), c4.size(), s.size()), s) << s.size();
        Bytes c7 = benchdwg::compress2007(s.data(), s.size());
        EXPECT_EQ(dwg::decompress2007(c7.data(), c7.size(), s.size()), s) << s.size();
    }
    // A round trip alone would also pass for an encoder that only stores literals. These bounds
    // require real packing: 29696 equal bytes must shrink below 593.
    Bytes runs(0x7400, 'x');
    EXPECT_LT(benchdwg::compress2004(runs.data(), runs.size()).size(), 0x7400u / 50);
    EXPECT_LT(benchdwg::compress2007(runs.data(), runs.size()).size(), 0x7400u / 50);
}

// Adds up the per-kind counts of the layouts and of the blocks, which the summary keeps apart, so
// a copy is counted wherever it was placed.
size_t entities(const OdDbDatabase& db) {
    size_t n = 0;
    OdDrawingSummary s = OdDrawingSummary::of(db);
    for (const auto& l : s.layouts)
        for (const auto& [kind, count] : l.entities) n += size_t(count);
    for (const auto& [kind, count] : s.blockEntities) n += size_t(count);
    return n;
}

class BenchDrawing : public ::testing::TestWithParam<const char*> {};

TEST_P(BenchDrawing, ReadsToTheSourceAndItsCopies) {
    const std::string path = std::string(QUILLON_CORPUS_DIR) + "/dwg/" + GetParam();
    std::ifstream in(path, std::ios::binary);
    if (!in) GTEST_SKIP() << "corpus absent: " << path;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const Bytes source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    benchdwg::Drawing d = benchdwg::multiply(source.data(), source.size(), 6000);
    EXPECT_EQ(d.objects, 6000u);
    // Stops here if few copies were made, since the sums below would then prove little.
    ASSERT_GT(d.copies, 5000u);

    OdDbReadOptions strict;
    OdDbDatabasePtr original = odReadDwg(source.data(), source.size(), strict);
    // Declared outside the assertion because the macro runs its statement in a scope of its own.
    OdDbDatabasePtr multiplied;
    ASSERT_NO_THROW(multiplied = odReadDwg(d.file.data(), d.file.size(), strict));
    EXPECT_EQ(multiplied->numObjects(), original->numObjects() + d.copies);
    // Objects and entities must both grow by exactly the number of copies, so a copy lost or read
    // as a non-entity shows up.
    EXPECT_EQ(entities(*multiplied), entities(*original) + d.copies);
}

// A read's objects live in its database's arena, which an object kept past the database must keep alive (the
// sanitizer build sees a chunk freed too early).
TEST_P(BenchDrawing, EntitiesOutliveTheirDatabase) {
    const std::string path = std::string(QUILLON_CORPUS_DIR) + "/dwg/" + GetParam();
    std::ifstream in(path, std::ios::binary);
    if (!in) GTEST_SKIP() << "corpus absent: " << path;
    const Bytes source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    benchdwg::Drawing d = benchdwg::multiply(source.data(), source.size(), 3000);
    OdDbDatabasePtr db = odReadDwg(d.file.data(), d.file.size(), OdDbReadOptions());
    std::vector<OdSmartPtr<OdDbLine>> kept;
    // Plain point values taken while the database is alive, to compare with the objects
    // afterwards.
    std::vector<std::pair<OdGePoint3d, OdGePoint3d>> ends;
    for (OdDbObjectId id : db->getModelSpaceId().openAs<OdDbBlockTableRecord>()->entities())
        if (OdSmartPtr<OdDbLine> line = id.openAs<OdDbLine>()) {
            kept.push_back(line);
            ends.emplace_back(line->start, line->end);
        }
    // Guards against a drawing with hardly any lines, where the final loop would check nothing.
    ASSERT_GT(kept.size(), 20u);
    // Drops the test's own reference to the database before the lines are read again; from here on
    // it holds only the pointers in kept.
    db = nullptr;
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i]->start, ends[i].first) << i;
        EXPECT_EQ(kept[i]->end, ends[i].second) << i;
    }
}

// Visiting the objects while giving their data back piece by piece sees what the plain visit sees, object by
// object and problem by problem, in a drawing whose objects span many pieces, whole and damaged.
TEST_P(BenchDrawing, ReleasingVisitSeesTheObjectsOfThePlainOne) {
    const std::string path = std::string(QUILLON_CORPUS_DIR) + "/dwg/" + GetParam();
    std::ifstream in(path, std::ios::binary);
    if (!in) GTEST_SKIP() << "corpus absent: " << path;
    const Bytes source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const Bytes whole = benchdwg::multiply(source.data(), source.size(), 6000).file;
    struct Visit {
        std::vector<std::string> seen;
        bool failed = false;
    };
    // Opens the bytes afresh for each visit. Problems and objects go into one list, so their
    // relative order is compared too, and whatever was seen before an exception is kept.
    auto visit = [](const Bytes& bytes, bool releasing) {
        Visit v;
        try {
            dwg::DwgFile f = dwg::DwgFile::inPlace(bytes.data(), bytes.size(), dwg::ReadMode::Recover,
                                                   [&](const dwg::Problem& p) { v.seen.push_back(p.where + ": " + p.message); });
            auto record = [&](dwg::ObjectRecord& o) {
                v.seen.push_back(std::to_string(o.mapHandle) + " " + std::to_string(o.handle) + " " + std::to_string(o.type) +
                                 " " + std::to_string(o.offset) + " " + std::to_string(o.size) + " " +
                                 std::to_string(o.crcOk) + " " + std::to_string(o.eed.size()) + " " +
                                 std::to_string(o.handleEndBit - o.handleStartBit));
            };
            if (releasing) f.forEachObjectReleasing(record);
            else f.forEachObject(record);
        } catch (const dwg::DwgError&) {
            v.failed = true;
        }
        return v;
    };
    // Damage lands in the later pages: the objects there decode to wrong sizes and offsets.
    for (size_t stride : {size_t(0), size_t(997), size_t(4093)}) {
        SCOPED_TRACE(stride);
        Bytes bytes = whole;
        // Stride 0 leaves the drawing whole, and testing it first also keeps the loop from running
        // forever. XOR with a nonzero value changes each byte it hits.
        for (size_t at = bytes.size() / 2; stride && at < bytes.size(); at += stride) bytes[at] ^= 0x5A;
        const Visit plain = visit(bytes, false), releasing = visit(bytes, true);
        EXPECT_EQ(plain.failed, releasing.failed);
        // Only the whole drawing has a known minimum; damage may cost objects or end the visit
        // early.
        if (!stride) EXPECT_GE(plain.seen.size(), 6000u);
        EXPECT_EQ(plain.seen, releasing.seen);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, BenchDrawing,
                         ::testing::Values("example_r14.dwg", "example_2000.dwg", "example_2004.dwg", "example_2007.dwg",
                                           "example_2010.dwg", "example_2018.dwg"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             // Cuts the 8 characters of "example_" and the 4 of ".dwg", so
                             // "example_r14.dwg" becomes "r14". Test names may not contain dots,
                             // and a new file must follow the same pattern.
                             std::string s = i.param;
                             return s.substr(8, s.size() - 12);
                         });

}  // namespace

