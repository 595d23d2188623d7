// The pages of a section (2004 family and 2007) decoded on several threads give what one thread gives: the same
// bytes, the same intact sections and the same problems in the same order, for whole drawings and damaged pages.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/dwg/Sections.h"
#include "tools/bench/BenchDwg.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes load(const std::string& name) {
    std::ifstream in(std::string(QUILLON_CORPUS_DIR) + "/dwg/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

struct Read {
    bool threw = false;
    std::string error;
    dwg::SectionSet set;
    std::vector<std::string> problems;
};

Read readWith(const Bytes& file, dwg::ReadMode mode, unsigned threads) {
    const bool is2007 = file.size() > 6 && std::string(file.begin(), file.begin() + 6) == "AC1021";
    Read r;
    const dwg::ProblemReporter reporter(mode, [&](const dwg::Problem& p) {
        r.problems.push_back(std::to_string(int(p.kind)) + " " + p.where + ": " + p.message);
    });
    try {
        r.set = is2007 ? dwg::readLayout2007(file.data(), file.size(), reporter, {}, threads)
                       : dwg::readLayout2004(file.data(), file.size(), reporter, {}, threads);
    } catch (const dwg::DwgError& e) {
        r.threw = true;
        r.error = e.what();
    }
    return r;
}

void expectSameRead(const Bytes& file, const std::string& what) {
    for (dwg::ReadMode mode : {dwg::ReadMode::Recover, dwg::ReadMode::Strict}) {
        SCOPED_TRACE(what + (mode == dwg::ReadMode::Strict ? " strict" : " recovering"));
        const Read one = readWith(file, mode, 1);
        const Read four = readWith(file, mode, 4);
        EXPECT_EQ(four.threw, one.threw);
        EXPECT_EQ(four.error, one.error);
        EXPECT_EQ(four.problems, one.problems);
        EXPECT_EQ(four.set.intact, one.set.intact);
        EXPECT_TRUE(four.set.data == one.set.data);
    }
}

// Data pages lie at addresses their own header is masked with; the largest ones first.
std::vector<std::pair<uint32_t, size_t>> dataPages(const Bytes& file) {
    std::vector<std::pair<uint32_t, size_t>> pages;   // compressed size, address
    for (size_t a = 0x100; a + 32 <= file.size(); ++a) {
        const uint32_t mask = 0x4164536B ^ static_cast<uint32_t>(a);
        if ((le32(&file[a]) ^ mask) != 0x4163043B) continue;
        const uint32_t comp = le32(&file[a + 8]) ^ mask;
        if (comp >= 16 && comp <= file.size() - a - 32) pages.emplace_back(comp, a);
    }
    return pages;
}

TEST(PageThreads, SameSectionsAndProblemsAsOneThread) {
    size_t drawings = 0;
    for (const char* name : {"example_2004.dwg", "example_2018.dwg"}) {
        const Bytes source = load(name);
        if (source.empty()) continue;
        ++drawings;
        // The corpus drawing has few pages; its benchmark copy has dozens in its objects section.
        const benchdwg::Drawing big = benchdwg::multiply(source.data(), source.size(), 20000);
        for (const Bytes* file : {&source, &big.file}) {
            const std::string what = std::string(name) + (file == &big.file ? " x20000" : "");
            expectSameRead(*file, what);
            const auto pages = dataPages(*file);
            ASSERT_GE(pages.size(), 3u) << what;
            // Damage three pages apart: a byte changed (checksum, maybe the stream), a stream that breaks.
            for (size_t k : {size_t(0), pages.size() / 2, pages.size() - 1}) {
                const auto [comp, at] = pages[k];
                Bytes flipped = *file;
                flipped[at + 32 + comp / 2] ^= 0x20;
                expectSameRead(flipped, what + " page " + std::to_string(k) + " flipped");
                Bytes broken = *file;
                const uint8_t stream[] = {0x01, 'W', 'X', 'Y', 'Z', 0x05};
                std::copy(std::begin(stream), std::end(stream), broken.begin() + long(at) + 32);
                expectSameRead(broken, what + " page " + std::to_string(k) + " broken");
            }
        }
    }
    if (!drawings) GTEST_SKIP() << "corpus drawings absent";
}

// 2007 pages are Reed-Solomon coded: a changed byte anywhere in a page is a damaged code word, and maybe more.
TEST(PageThreads, SameSectionsAndProblemsAsOneThreadIn2007) {
    const Bytes source = load("example_2007.dwg");
    if (source.empty()) GTEST_SKIP() << "corpus drawing absent";
    const benchdwg::Drawing big = benchdwg::multiply(source.data(), source.size(), 20000);
    for (const Bytes* file : {&source, &big.file}) {
        const std::string what = file == &big.file ? "2007 x20000" : "2007";
        expectSameRead(*file, what);
        for (size_t part : {3, 5, 7, 9}) {
            Bytes changed = *file;
            const size_t at = changed.size() * part / 10;
            for (size_t k = 0; k < 40; ++k) changed[at + k * 97] ^= 0x5A;
            expectSameRead(changed, what + " changed at " + std::to_string(at));
        }
        // Damage all through the pages, densely where the small sections' pages lie (the first and last 32 KB):
        // pages of several sections, small and large, report in the sections' order.
        Bytes changed = *file;
        for (size_t a = 0x480; a < changed.size(); a += a < 0x8000 || a + 0x8000 > changed.size() ? 0x200 : 0x10000)
            changed[a] ^= 0x5A;
        expectSameRead(changed, what + " changed throughout");
    }
}

}  // namespace
