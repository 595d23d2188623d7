// The 2004 and 2007 decompressors and the 2007 Reed-Solomon block layout on hand-made inputs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/dwg/Decompressor2004.h"
#include "kit/dwg/Decompressor2007.h"
#include "kit/dwg/DwgError.h"
#include "kit/dwg/ReedSolomon2007.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string str(const Bytes& b) { return std::string(b.begin(), b.end()); }

struct Case2004 {
    const char* name;
    Bytes input;
    std::string expected;
};

const Case2004 k2004Cases[] = {
    // 0x02: five literals; 0x11 ends the stream.
    {"literals only", {0x02, 'a', 'b', 'c', 'd', 'e', 0x11}, "abcde"},
    // 0x60 0x01: copy 5 bytes from 5 back, then a literal length that is really the end opcode.
    {"short match", {0x02, 'a', 'b', 'c', 'd', 'e', 0x60, 0x01, 0x11}, "abcdeabcde"},
    // A match longer than its distance repeats the last byte: 0x70 0x00 copies 6 from 1 back.
    {"overlapping match", {0x01, 'x', 'y', 'z', 'w', 0x70, 0x00, 0x11}, "xyzwwwwwww"},
    // 0x51: 4 bytes from 1 back with one literal after the match (low bits 01).
    {"match then literal in opcode", {0x01, 'a', 'b', 'c', 'd', 0x51, 0x00, 'e', 0x11}, "abcddddde"},
    // 0x22: 4 bytes (0x22 - 0x1E) via a two-byte offset (distance 4), no literals.
    {"two byte offset", {0x01, 'p', 'q', 'r', 's', 0x22, 0x0C, 0x00, 0x11}, "pqrspqrs"},
    // Literal length 0x00 0x02: 0x0F + 2 + 3 = 20 literals.
    {"extended literal length", {0x00, 0x02, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9',
                                 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 0x11},
     "0123456789abcdefghij"},
};

class Lz2004 : public ::testing::TestWithParam<Case2004> {};

TEST_P(Lz2004, Decodes) {
    const Case2004& c = GetParam();
    EXPECT_EQ(str(dwg::decompress2004(c.input.data(), c.input.size(), 64)), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Decompressor2004, Lz2004, ::testing::ValuesIn(k2004Cases));

TEST(Decompressor2004Errors, RejectsBadStreams) {
    const Bytes before = {0x01, 'a', 'b', 'c', 'd', 0x60, 0x07, 0x11};   // distance 29 > 4 bytes
    EXPECT_THROW(dwg::decompress2004(before.data(), before.size(), 64), dwg::DwgError);
    const Bytes cut = {0x05, 'a', 'b'};   // 8 literals announced, 2 present
    EXPECT_THROW(dwg::decompress2004(cut.data(), cut.size(), 64), dwg::DwgError);
    const Bytes big = {0x02, 'a', 'b', 'c', 'd', 'e', 0x60, 0x01, 0x11};
    EXPECT_THROW(dwg::decompress2004(big.data(), big.size(), 7), dwg::DwgError);   // output cap
    const Bytes badOp = {0x01, 'a', 'b', 'c', 'd', 0x05, 0x11};
    EXPECT_THROW(dwg::decompress2004(badOp.data(), badOp.size(), 64), dwg::DwgError);
}

TEST(Decompressor2007, StartOfARealFileHeader) {
    // 0x20 opener with a 2-byte literal run; a 6-byte match at distance 1; a 3-byte literal run
    // (low bits of the second instruction byte); a 5-byte match at distance 9.
    const Bytes in = {0x20, 0x00, 0x00, 0x02, 0x00, 0x70, 0x60, 0x03, 0x06, 0xF5, 0x40, 0x58, 0x00};
    const Bytes expected = {0x70, 0, 0, 0, 0, 0, 0, 0, 0x40, 0xF5, 0x06, 0, 0, 0, 0, 0};
    EXPECT_EQ(dwg::decompress2007(in.data(), in.size(), 64), expected);
}

TEST(Decompressor2007, LiteralRunsAreShuffled) {
    // Opcode 0x18: a literal run of 0x18 + 8 = 32 bytes, stored as four 8-byte groups in reverse.
    Bytes in = {0x18};
    for (uint8_t i = 0; i < 32; ++i) in.push_back(i);
    Bytes expected;
    for (int group = 3; group >= 0; --group)
        for (int i = 0; i < 8; ++i) expected.push_back(static_cast<uint8_t>(group * 8 + i));
    EXPECT_EQ(dwg::decompress2007(in.data(), in.size(), 64), expected);
    // A 2-byte run (0x20 opener, length 2) is stored reversed.
    const Bytes two = {0x20, 0, 0, 0x02, 'b', 'a'};
    EXPECT_EQ(str(dwg::decompress2007(two.data(), two.size(), 64)), "ab");
}

TEST(Decompressor2007, RejectsBadStreams) {
    const Bytes before = {0x20, 0x00, 0x00, 0x02, 0x00, 0x70, 0x60, 0x33};   // distance 0x31 > 2
    EXPECT_THROW(dwg::decompress2007(before.data(), before.size(), 64), dwg::DwgError);
    const Bytes cut = {0x18, 1, 2, 3};   // 32 literals announced
    EXPECT_THROW(dwg::decompress2007(cut.data(), cut.size(), 64), dwg::DwgError);
    const Bytes in = {0x20, 0x00, 0x00, 0x02, 0x00, 0x70, 0x60, 0x03, 0x06, 0xF5, 0x40};
    EXPECT_THROW(dwg::decompress2007(in.data(), in.size(), 8), dwg::DwgError);   // output cap
}

TEST(ReedSolomon2007, TakesDataBytesOutOfCodeWords) {
    // Two interleaved code words: byte j of block b at 2j + b; data k = 3, the rest parity.
    Bytes coded(510, 0xEE);
    for (int j = 0; j < 3; ++j) {
        coded[2 * j] = static_cast<uint8_t>(10 + j);
        coded[2 * j + 1] = static_cast<uint8_t>(100 + j);
    }
    EXPECT_EQ(dwg::reedSolomonData(coded.data(), coded.size(), 2, 3, true), (Bytes{10, 11, 12, 100, 101, 102}));
    // Not interleaved: data blocks first.
    EXPECT_EQ(dwg::reedSolomonData(coded.data(), coded.size(), 2, 3, false), (Bytes{10, 100, 11, 101, 12, 102}));
    EXPECT_THROW(dwg::reedSolomonData(coded.data(), 300, 2, 3, true), dwg::DwgError);
    EXPECT_THROW(dwg::reedSolomonData(coded.data(), 5, 2, 3, false), dwg::DwgError);
}

}  // namespace

namespace {

// Systematic encoder for the tests: parity = data(x) * x^p mod g(x), g with roots alpha^1..alpha^p.
std::vector<uint8_t> encodeWord(const std::vector<uint8_t>& data, unsigned poly) {
    const size_t k = data.size(), p = 255 - k;
    uint8_t exp[512];
    int log[256] = {};
    unsigned x = 1;
    for (int i = 0; i < 255; ++i) {
        exp[i] = static_cast<uint8_t>(x);
        log[x] = i;
        x <<= 1;
        if (x & 0x100) x ^= poly;
    }
    for (int i = 255; i < 512; ++i) exp[i] = exp[i - 255];
    auto mul = [&](uint8_t a, uint8_t b) -> uint8_t { return (a && b) ? exp[log[a] + log[b]] : 0; };
    std::vector<uint8_t> g = {1};   // g[0] + g[1] x + ...
    for (size_t r = 1; r <= p; ++r) {
        std::vector<uint8_t> n(g.size() + 1, 0);
        for (size_t i = 0; i < g.size(); ++i) {
            n[i + 1] ^= g[i];
            n[i] ^= mul(g[i], exp[r]);
        }
        g = n;
    }
    // Long division of data(x) * x^p by g (monic, degree p).
    std::vector<uint8_t> rem(p + k, 0);
    for (size_t i = 0; i < k; ++i) rem[p + i] = data[i];
    for (size_t d = p + k; d-- > p;) {
        uint8_t c = rem[d];
        if (!c) continue;
        for (size_t i = 0; i <= p; ++i) rem[d - p + i] ^= mul(c, g[i]);
    }
    std::vector<uint8_t> word(data);
    word.insert(word.end(), rem.begin(), rem.begin() + static_cast<long>(p));
    return word;
}

TEST(ReedSolomon2007, DetectsDamagedCodeWords) {
    std::vector<uint8_t> data(251);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
    std::vector<uint8_t> word = encodeWord(data, dwg::kRsDataPoly);
    ASSERT_EQ(word.size(), 255u);
    EXPECT_EQ(dwg::reedSolomonBadWords(word.data(), word.size(), 1, 251, dwg::kRsDataPoly), 0u);
    for (size_t at : {0u, 100u, 250u, 251u, 254u}) {
        std::vector<uint8_t> bad = word;
        bad[at] ^= 0x10;
        EXPECT_EQ(dwg::reedSolomonBadWords(bad.data(), bad.size(), 1, 251, dwg::kRsDataPoly), 1u) << at;
    }
    // System code: 16 parity bytes, another field polynomial; two interleaved words.
    std::vector<uint8_t> d1(239, 0x11), d2(239, 0x5C);
    auto w1 = encodeWord(d1, dwg::kRsSystemPoly), w2 = encodeWord(d2, dwg::kRsSystemPoly);
    std::vector<uint8_t> inter(510);
    for (size_t j = 0; j < 255; ++j) {
        inter[2 * j] = w1[j];
        inter[2 * j + 1] = w2[j];
    }
    EXPECT_EQ(dwg::reedSolomonBadWords(inter.data(), inter.size(), 2, 239, dwg::kRsSystemPoly), 0u);
    inter[77] ^= 1;
    EXPECT_EQ(dwg::reedSolomonBadWords(inter.data(), inter.size(), 2, 239, dwg::kRsSystemPoly), 1u);
    EXPECT_EQ(dwg::reedSolomonData(inter.data(), inter.size(), 2, 239, true)[239], 0x5C);
}

// The one-pass road gives the data and the count of the two passes it stands for: clean, damaged in data and
// in parity, and refused when the page is short of its words.
TEST(ReedSolomon2007, DataAndCheckInOnePassAgreeWithTheTwoPasses) {
    const size_t words = 5;
    std::vector<std::vector<uint8_t>> coded;
    for (size_t w = 0; w < words; ++w) {
        std::vector<uint8_t> data(251);
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * (w + 3) + w);
        coded.push_back(encodeWord(data, dwg::kRsDataPoly));
    }
    std::vector<uint8_t> inter(255 * words + 7);
    for (size_t j = 0; j < 255; ++j)
        for (size_t w = 0; w < words; ++w) inter[j * words + w] = coded[w][j];
    for (size_t damage : {size_t(0), size_t(1), size_t(2)}) {
        std::vector<uint8_t> page = inter;
        if (damage >= 1) page[3 * words + 1] ^= 0x40;     // a data byte of word 1
        if (damage >= 2) page[253 * words + 4] ^= 0x01;   // a parity byte of word 4
        size_t bad = 99;
        const std::vector<uint8_t> data = dwg::reedSolomonDataChecked(page.data(), page.size(), words, bad);
        EXPECT_EQ(data, dwg::reedSolomonData(page.data(), page.size(), words, 251, true)) << damage;
        EXPECT_EQ(bad, dwg::reedSolomonBadWords(page.data(), page.size(), words, 251, dwg::kRsDataPoly)) << damage;
        EXPECT_EQ(bad, damage);
    }
    size_t bad = 0;
    EXPECT_THROW(dwg::reedSolomonDataChecked(inter.data(), 255 * words - 1, words, bad), dwg::DwgError);
}

// A change in any one row of one word, data or parity, makes that word (and only it) bad, for both codes (the
// data code's bytes go into their checks four rows at a time); the one-pass road of the data code agrees and
// still gives the data as it stands.
TEST(ReedSolomon2007, EveryRowOfAWordIsChecked) {
    struct Code { unsigned poly; size_t k; };
    for (const Code code : {Code{dwg::kRsDataPoly, 251}, Code{dwg::kRsSystemPoly, 239}}) {
        const size_t words = 3;
        std::vector<std::vector<uint8_t>> coded;
        for (size_t w = 0; w < words; ++w) {
            std::vector<uint8_t> data(code.k);
            for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13 + w * 5 + 1);
            coded.push_back(encodeWord(data, code.poly));
        }
        std::vector<uint8_t> inter(255 * words);
        for (size_t j = 0; j < 255; ++j)
            for (size_t w = 0; w < words; ++w) inter[j * words + w] = coded[w][j];
        EXPECT_EQ(dwg::reedSolomonBadWords(inter.data(), inter.size(), words, code.k, code.poly), 0u) << code.k;
        for (size_t row = 0; row < 255; ++row) {
            std::vector<uint8_t> page = inter;
            page[row * words + 1] ^= static_cast<uint8_t>(1u << (row % 8));
            EXPECT_EQ(dwg::reedSolomonBadWords(page.data(), page.size(), words, code.k, code.poly), 1u)
                << code.k << " row " << row;
            if (code.poly != dwg::kRsDataPoly) continue;
            size_t bad = 99;
            const std::vector<uint8_t> data = dwg::reedSolomonDataChecked(page.data(), page.size(), words, bad);
            EXPECT_EQ(bad, 1u) << row;
            EXPECT_EQ(data, dwg::reedSolomonData(page.data(), page.size(), words, 251, true)) << row;
        }
    }
}

}  // namespace
