// The object map read on several threads gives what one thread gives: the same entries, the same problems in the
// same order and the same error, for whole maps and damaged ones.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "kit/dwg/DwgFile.h"
#include "kit/dwg/Sections.h"
#include "tools/bench/BenchDwg.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A file that is missing or cannot be opened gives an empty vector, which the test takes as an
// absent drawing and passes over.
Bytes load(const std::string& name) {
    std::ifstream in(std::string(QUILLON_CORPUS_DIR) + "/dwg/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The object map section of a 20,000-object copy of a corpus drawing.
Bytes mapSection(const Bytes& source) {
    const benchdwg::Drawing big = benchdwg::multiply(source.data(), source.size(), 20000);
    const dwg::ProblemReporter strict(dwg::ReadMode::Strict, {});
    // The first six bytes of the file are its version tag. AC1021 goes to the 2007 layout reader
    // and every other tag to the 2004 one, so a drawing added to the test must have one of these
    // two layouts.
    const bool is2007 = std::string(big.file.begin(), big.file.begin() + 6) == "AC1021";
    const dwg::SectionSet set = is2007 ? dwg::readLayout2007(big.file.data(), big.file.size(), strict)
                                       : dwg::readLayout2004(big.file.data(), big.file.size(), strict);
    const dwg::SectionBytes* map = set.find("AcDb:Handles");
    // The bytes are copied because the section set is local. A drawing without the section gives
    // an empty map, which the test's check on the number of parts then fails.
    return map ? Bytes(map->begin(), map->end()) : Bytes();
}

// Where each part starts (its 2-byte size), up to the closing part.
std::vector<size_t> partStarts(const Bytes& map) {
    std::vector<size_t> starts;
    for (size_t pos = 0; pos + 2 <= map.size();) {
        // The size is stored high byte first and counts its own two bytes, but not the two that
        // follow the part. Bytes 01 00 mean 256, so the next part starts 258 bytes on. A size of 2
        // holds no entries and ends the walk.
        const size_t size = (size_t(map[pos]) << 8) | map[pos + 1];
        if (size <= 2) break;
        starts.push_back(pos);
        pos += size + 2;
    }
    return starts;
}

struct MapRead {
    std::vector<std::pair<uint64_t, int64_t>> entries;
    std::vector<std::string> problems;
    std::string error;
};

MapRead readMap(const Bytes& map, dwg::ReadMode mode, unsigned threads) {
    MapRead r;
    const dwg::ProblemReporter reporter(mode, [&](const dwg::Problem& p) {
        r.problems.push_back(std::to_string(int(p.kind)) + " " + p.where + ": " + p.message);
    });
    // Declared outside the try block so that entries appended before an error are kept and
    // compared too.
    std::vector<dwg::ObjectMapEntry> out;
    try {
        dwg::readObjectMapSection(map.data(), map.size(), reporter, out, threads);
    } catch (const dwg::DwgError& e) {
        r.error = e.what();
    }
    for (const dwg::ObjectMapEntry& e : out) r.entries.emplace_back(uint64_t(e.handle), int64_t(e.offset));   // copies: the entries are packed
    return r;
}

TEST(ObjectMap, SameEntriesAndProblemsOnThreadsAsOnOne) {
    size_t drawings = 0;
    for (const char* name : {"example_2018.dwg", "example_2007.dwg"}) {
        const Bytes source = load(name);
        if (source.empty()) continue;
        ++drawings;
        const Bytes whole = mapSection(source);
        const std::vector<size_t> starts = partStarts(whole);
        // With eight parts, the fixed indexes up to 4 exist, the middle is 4 and the last is 7, so
        // the last part is none of the others.
        ASSERT_GE(starts.size(), 8u) << name;
        // Damage to one part (the first, one inside, the last) or to how the parts end.
        constexpr size_t kMiddle = size_t(-2), kLast = size_t(-1);
        // The function gets the offset of the part's size bytes and edits the map in place, which
        // may also shorten it.
        struct Damage {
            const char* what;
            size_t part;   // its index, or kMiddle, kLast
            void (*apply)(Bytes& map, size_t at);
        };
        const std::vector<Damage> damages = {
            {"intact", 0, [](Bytes&, size_t) {}},
            {"a byte of its entries changed", 1, [](Bytes& m, size_t at) { m[at + 40] ^= 0x41; }},
            {"a modular char that never ends", 0, [](Bytes& m, size_t at) { std::fill(m.begin() + long(at) + 2, m.begin() + long(at) + 14, 0xFF); }},
            {"a modular char that never ends", kMiddle, [](Bytes& m, size_t at) { std::fill(m.begin() + long(at) + 2, m.begin() + long(at) + 14, 0xFF); }},
            {"an entry cut by its part's end", 4, [](Bytes& m, size_t at) {
                 // The size includes its own two bytes, so the entries end at offset size - 1:
                 // with size 10 they fill bytes 2 to 9, and byte 9 gets the continuation bit.
                 const size_t size = (size_t(m[at]) << 8) | m[at + 1];
                 m[at + size - 1] |= 0x80;   // the last entry's final byte now asks for more
             }},
            {"a size past the section", 3, [](Bytes& m, size_t at) { m[at] = 0xFF; m[at + 1] = 0xFF; }},
            {"cut inside the part", kLast, [](Bytes& m, size_t at) { m.resize(at + 100); }},
            {"cut before the closing part", 0, [](Bytes& m, size_t) { m.resize(m.size() - 4); }},
        };
        for (const Damage& d : damages) {
            // Each damage starts from a fresh copy, so the offsets found in the whole map still
            // hold.
            Bytes map = whole;
            const size_t part = d.part == kMiddle ? starts.size() / 2 : d.part == kLast ? starts.size() - 1 : d.part;
            d.apply(map, starts[part]);
            for (dwg::ReadMode mode : {dwg::ReadMode::Recover, dwg::ReadMode::Strict}) {
                SCOPED_TRACE(std::string(name) + ", part " + std::to_string(part) + ": " + d.what +
                             (mode == dwg::ReadMode::Strict ? " (strict)" : " (recovering)"));
                const MapRead one = readMap(map, mode, 1);
                const MapRead four = readMap(map, mode, 4);
                EXPECT_EQ(four.entries, one.entries);
                EXPECT_EQ(four.problems, one.problems);
                EXPECT_EQ(four.error, one.error);
                const bool intact = std::string(d.what) == "intact";
                // This checks both ways: the intact map must read without a problem or error, and
                // each damage must cause one, or else comparing the thread counts would prove
                // nothing about damaged maps.
                EXPECT_EQ(intact, one.problems.empty() && one.error.empty());
                if (intact) EXPECT_GE(one.entries.size(), 20000u);
            }
        }
    }
    // One drawing that loads is enough for the test to count; it is skipped when neither does.
    if (!drawings) GTEST_SKIP() << "corpus drawings absent";
}

}  // namespace
