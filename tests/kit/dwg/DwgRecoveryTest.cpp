// Damaged copies of corpus files, made in memory: recovery reports and goes on, strict throws.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/dwg/Crc.h"
#include "kit/dwg/DwgFile.h"
#include "kit/dwg/Sections.h"

namespace {

const std::string kDir = std::string(QUILLON_CORPUS_DIR) + "/dwg/";

std::vector<uint8_t> load(const std::string& name) {
    std::ifstream in(kDir + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Outcome {
    bool opened = false;
    size_t problems = 0;
    size_t objects = 0;
};

// Recovery must either open (and then walk every object without throwing) or refuse with DwgError.
Outcome recover(const std::vector<uint8_t>& bytes) {
    Outcome r;
    size_t sinkCalls = 0;
    try {
        dwg::DwgFile f = dwg::DwgFile::fromBuffer(bytes.data(), bytes.size(), dwg::ReadMode::Recover,
                                                  [&](const dwg::Problem&) { ++sinkCalls; });
        r.opened = true;
        f.forEachObject([&](const dwg::ObjectRecord&) { ++r.objects; });
        r.problems = f.problemCount();
        EXPECT_EQ(sinkCalls, r.problems);
    } catch (const dwg::DwgError&) {
        r.opened = false;
    }
    return r;
}

bool strictThrows(const std::vector<uint8_t>& bytes) {
    try {
        dwg::DwgFile f = dwg::DwgFile::fromBuffer(bytes.data(), bytes.size(), dwg::ReadMode::Strict);
        f.forEachObject([](const dwg::ObjectRecord&) {});
        return false;
    } catch (const dwg::DwgError&) {
        return true;
    }
}

class Damaged : public ::testing::TestWithParam<const char*> {};

TEST_P(Damaged, TruncatedCopiesReportProblems) {
    std::vector<uint8_t> whole = load(GetParam());
    if (whole.empty()) GTEST_SKIP() << GetParam() << " absent";
    const Outcome full = recover(whole);
    ASSERT_TRUE(full.opened);
    for (double frac : {0.0, 0.001, 0.05, 0.3, 0.5, 0.75, 0.9, 0.99}) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(whole.size() * frac));
        Outcome r = recover(cut);
        if (r.opened) {
            EXPECT_GT(r.problems, 0u) << "cut at " << frac;
            EXPECT_LE(r.objects, full.objects);
        }
        EXPECT_TRUE(strictThrows(cut)) << "cut at " << frac;
    }
}

TEST_P(Damaged, FlippedBytesNeverCrash) {
    std::vector<uint8_t> whole = load(GetParam());
    if (whole.empty()) GTEST_SKIP() << GetParam() << " absent";
    // Flip one byte at a spread of places: headers, maps, pages, objects.
    size_t detected = 0, tries = 0;
    for (size_t i = 0; i < 64; ++i) {
        size_t at = i < 16 ? 0x10 + i * 0x18 : (whole.size() / 48) * (i - 16) + 7;
        if (at >= whole.size()) continue;
        std::vector<uint8_t> bad = whole;
        bad[at] ^= 0x5A;
        ++tries;
        Outcome r = recover(bad);
        if (!r.opened || r.problems > 0) ++detected;
    }
    // Most single-byte damage is caught by a CRC, a page checksum, a Reed-Solomon check or a
    // structure check. In the 2007 file two thirds of the bytes are a preview image in pages
    // without interleaving, whose parity is not checked.
    const bool mostlyPreview = std::string(GetParam()) == "example_2007.dwg";
    EXPECT_GT(detected, mostlyPreview ? tries / 3 : tries / 2);
}

// R13-R2000 keep objects and their map uncompressed in the file, so damage can be aimed at them.
class DamagedR15 : public ::testing::TestWithParam<const char*> {};

TEST_P(DamagedR15, ObjectCrcFailureIsReportedAndFatalOnlyInStrictMode) {
    std::vector<uint8_t> whole = load(GetParam());
    if (whole.empty()) GTEST_SKIP() << GetParam() << " absent";
    dwg::DwgFile f = dwg::DwgFile::fromBuffer(whole.data(), whole.size());
    // Damage the last byte of the middle object's body: its CRC fails.
    const auto& e = f.objectMap()[f.objectMap().size() / 2];
    dwg::ObjectRecord o = f.object(f.objectMap().size() / 2);
    std::vector<uint8_t> bad = whole;
    bad[static_cast<size_t>(e.offset) + 2 + o.size - 1] ^= 0x01;
    std::vector<dwg::Problem> seen;
    dwg::DwgFile g = dwg::DwgFile::fromBuffer(bad.data(), bad.size(), dwg::ReadMode::Recover,
                                              [&](const dwg::Problem& p) { seen.push_back(p); });
    size_t n = 0;
    g.forEachObject([&](const dwg::ObjectRecord&) { ++n; });
    EXPECT_EQ(n, f.objectMap().size());   // still visited: the damage is reported, not fatal
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().kind, dwg::ProblemKind::BadCrc);
    EXPECT_TRUE(strictThrows(bad));
}

TEST_P(DamagedR15, ObjectOffsetsOutsideTheDataAreReported) {
    std::vector<uint8_t> whole = load(GetParam());
    if (whole.empty()) GTEST_SKIP() << GetParam() << " absent";
    dwg::DwgFile f = dwg::DwgFile::fromBuffer(whole.data(), whole.size());
    // Cut the file right after the object map: objects before it stay, the second header is gone.
    uint32_t last = 0;
    for (const auto& e : f.objectMap()) last = std::max(last, uint32_t(e.offset));
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(last));
    Outcome r = recover(cut);
    if (r.opened) {
        EXPECT_GT(r.problems, 0u);
        EXPECT_LT(r.objects, f.objectMap().size());
    }
}

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// The map's first offset made negative (the sign of its modular char): it and the entries whose offsets the
// deltas after it carry below zero name no place in the data; each is reported, the others read as damage.
TEST_P(DamagedR15, ObjectOffsetsBelowTheDataAreReported) {
    std::vector<uint8_t> whole = load(GetParam());
    if (whole.empty()) GTEST_SKIP() << GetParam() << " absent";
    dwg::DwgFile f = dwg::DwgFile::fromBuffer(whole.data(), whole.size());
    // The object map's locator (record 2) among the file header's records of 9 bytes from 0x19.
    size_t map = 0;
    for (uint32_t i = 0, count = le32(&whole[0x15]); i < count && i < 16; ++i)
        if (whole[0x19 + 9 * i] == 2) map = le32(&whole[0x19 + 9 * i + 1]);
    ASSERT_GT(map, 0u);
    const size_t partSize = (size_t(whole[map]) << 8) | whole[map + 1];
    size_t at = map + 2;
    while (whole[at] & 0x80) ++at;   // the first handle delta
    ++at;
    while (whole[at] & 0x80) ++at;   // the first offset: its last byte holds the sign
    ASSERT_EQ(whole[at] & 0x40, 0);
    std::vector<uint8_t> bad = whole;
    bad[at] |= 0x40;
    const uint16_t crc = dwg::crc16(&bad[map], partSize, 0xC0C1);
    bad[map + partSize] = uint8_t(crc >> 8);
    bad[map + partSize + 1] = uint8_t(crc);
    std::vector<dwg::Problem> seen;
    dwg::DwgFile g = dwg::DwgFile::fromBuffer(bad.data(), bad.size(), dwg::ReadMode::Recover,
                                              [&](const dwg::Problem& p) { seen.push_back(p); });
    ASSERT_EQ(g.objectMap().size(), f.objectMap().size());
    // The first part's offsets move down by twice the first (the others start from zero again).
    const int64_t shift = 2 * int64_t(f.objectMap()[0].offset);
    size_t below = 0;
    for (size_t i = 0; i < g.objectMap().size(); ++i) {
        const int64_t was = f.objectMap()[i].offset, now = g.objectMap()[i].offset;
        if (now == dwg::ObjectMapEntry::kOutside) {
            EXPECT_LT(was, shift) << i;
            ++below;
        } else {
            EXPECT_TRUE(now == was || now == was - shift) << i;
        }
    }
    EXPECT_EQ(g.objectMap()[0].offset, dwg::ObjectMapEntry::kOutside);
    g.forEachObject([](const dwg::ObjectRecord&) {});
    size_t outside = 0;
    for (const dwg::Problem& p : seen) outside += p.message.find("offset outside the objects data") != std::string::npos;
    EXPECT_EQ(outside, below);
    EXPECT_TRUE(strictThrows(bad));
}

// 2004 layout: a page of a compressed section is given a stream that yields four bytes and then breaks. The
// page's part of its section must read as zeros (not as the bytes decoded before the break) and every other
// byte as before.
TEST(DamagedPages2004, ABrokenPageLeavesItsPartOfTheSectionZero) {
    for (const char* name : {"example_2004.dwg", "example_2018.dwg"}) {
        const std::vector<uint8_t> bytes = load(name);
        if (bytes.empty()) GTEST_SKIP() << name << " absent";
        const dwg::ProblemReporter quiet(dwg::ReadMode::Recover, {});
        const dwg::SectionSet intact = dwg::readLayout2004(bytes.data(), bytes.size(), quiet, {});
        // Data page headers are masked with their own address.
        std::vector<std::pair<uint32_t, size_t>> pages;   // compressed size, address
        for (size_t a = 0x100; a + 32 <= bytes.size(); ++a) {
            const uint32_t mask = 0x4164536B ^ static_cast<uint32_t>(a);
            if ((le32(&bytes[a]) ^ mask) != 0x4163043B) continue;
            uint32_t comp = le32(&bytes[a + 8]) ^ mask;
            if (comp >= 16 && comp <= bytes.size() - a - 32) pages.emplace_back(comp, a);
        }
        std::sort(pages.rbegin(), pages.rend());
        bool tried = false;
        for (const auto& [comp, page] : pages) {
            std::vector<uint8_t> copy = bytes;
            const uint8_t broken[] = {0x01, 'W', 'X', 'Y', 'Z', 0x05};   // four literals, then no valid opcode
            std::copy(std::begin(broken), std::end(broken), copy.begin() + long(page) + 32);
            size_t problems = 0;
            const dwg::ProblemReporter counting(dwg::ReadMode::Recover, [&](const dwg::Problem&) { ++problems; });
            const dwg::SectionSet damaged = dwg::readLayout2004(copy.data(), copy.size(), counting, {});
            std::string hit;
            for (const auto& [section, data] : intact.data)
                if (const auto* now = damaged.find(section); !now || *now != data) hit = section;
            bool compressed = false;
            for (const auto& info : damaged.list) compressed |= info.name == hit && info.compressed;
            if (!compressed) continue;   // a stored page shows the new bytes as they are
            tried = true;
            EXPECT_GT(problems, 0u) << name;
            const dwg::SectionBytes& before = intact.data.at(hit);
            const dwg::SectionBytes& now = damaged.data.at(hit);
            ASSERT_EQ(now.size(), before.size()) << name << " " << hit;
            for (size_t i = 0; i < before.size(); ++i)
                if (now[i] != before[i]) ASSERT_EQ(now[i], 0) << name << " " << hit << " byte " << i;
            break;
        }
        EXPECT_TRUE(tried) << name << ": no page of a compressed section";
    }
}

// A section is listed intact only while each of its pages passed its checksum: one byte changed in a page's
// compressed data takes its section off the list (its objects' CRCs are then checked one by one), and what
// stays listed reads as before.
TEST(DamagedPages2004, ADamagedPageTakesItsSectionOffTheIntactList) {
    for (const char* name : {"example_2004.dwg", "example_2018.dwg"}) {
        const std::vector<uint8_t> bytes = load(name);
        if (bytes.empty()) GTEST_SKIP() << name << " absent";
        const dwg::ProblemReporter quiet(dwg::ReadMode::Recover, {});
        const dwg::SectionSet whole = dwg::readLayout2004(bytes.data(), bytes.size(), quiet, {});
        EXPECT_EQ(whole.intact.count("AcDb:AcDbObjects"), 1u) << name;
        EXPECT_EQ(whole.intact.size(), whole.data.size()) << name;
        size_t tried = 0;
        for (size_t a = 0x100; a + 32 <= bytes.size() && tried < 3; ++a) {
            const uint32_t mask = 0x4164536B ^ static_cast<uint32_t>(a);
            if ((le32(&bytes[a]) ^ mask) != 0x4163043B) continue;
            const uint32_t comp = le32(&bytes[a + 8]) ^ mask;
            if (comp < 16 || comp > bytes.size() - a - 32) continue;
            ++tried;
            std::vector<uint8_t> copy = bytes;
            copy[a + 32 + comp / 2] ^= 0x20;
            const dwg::SectionSet damaged = dwg::readLayout2004(copy.data(), copy.size(), quiet, {});
            EXPECT_EQ(damaged.intact.size() + 1, whole.intact.size()) << name << " page at " << a;
            for (const std::string& section : damaged.intact)
                EXPECT_EQ(*damaged.find(section), *whole.find(section)) << name << " " << section;
        }
        EXPECT_EQ(tried, 3u) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, Damaged,
                         ::testing::Values("example_2000.dwg", "example_2004.dwg", "example_2007.dwg",
                                           "example_2018.dwg", "example_r14.dwg"),
                         [](const auto& info) {
                             std::string s = info.param;
                             return s.substr(8, s.size() - 12);
                         });

INSTANTIATE_TEST_SUITE_P(Corpus, DamagedR15,
                         ::testing::Values("example_r13.dwg", "example_r14.dwg", "example_2000.dwg"),
                         [](const auto& info) {
                             std::string s = info.param;
                             return s.substr(8, s.size() - 12);
                         });

TEST(NotDwg, RefusedWithAnError) {
    const std::vector<std::vector<uint8_t>> inputs = {
        {},
        {'A', 'C', '1', '0'},
        {'A', 'C', '9', '9', '9', '9', 0, 0, 0, 0},
        std::vector<uint8_t>(0x200, 0),
    };
    for (const auto& in : inputs) {
        EXPECT_THROW(dwg::DwgFile::fromBuffer(in.data(), in.size(), dwg::ReadMode::Recover), dwg::DwgError);
    }
    // A valid id with nothing behind it.
    for (const char* id : {"AC1015", "AC1018", "AC1021", "AC1032"}) {
        std::vector<uint8_t> in(id, id + 6);
        in.resize(0x600, 0);
        EXPECT_THROW(dwg::DwgFile::fromBuffer(in.data(), in.size(), dwg::ReadMode::Strict), dwg::DwgError) << id;
        recover(in);   // must not crash either way
    }
}

}  // namespace
