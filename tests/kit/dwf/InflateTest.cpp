// Decoding of every block type, the wrapper, and refusal of damaged or oversized streams.
#include "DwfTestSupport.h"
#include "kit/OdError.h"
#include "kit/dwf/Inflate.h"
#include <gtest/gtest.h>

using dwftest::Bytes;

namespace {

// Made with a standard compressor: fixed codes, a dynamic code (skewed alphabet), stored, wrapped.
const Bytes kFixed = {0x4b, 0x4c, 0x4a, 0x4e, 0x44, 0x45, 0x0a, 0x19, 0xa9, 0x39, 0x39, 0xf9, 0xc8, 0x24, 0x00};
const Bytes kDynamic = {
    0x35, 0x4f, 0xdb, 0x11, 0xc4, 0x40, 0x08, 0xfa, 0xb7, 0x4b, 0x1e, 0xfd, 0xd7, 0x70, 0xc0, 0x6d, 0x32, 0xa3, 0x71, 0x41,
    0x41, 0x09, 0x01, 0x60, 0x02, 0x6a, 0x25, 0x7c, 0x89, 0xfa, 0xe3, 0xe3, 0x4e, 0xb4, 0xb9, 0x92, 0x47, 0xb3, 0x3d, 0x0c,
    0x9a, 0x27, 0x79, 0x2e, 0x9a, 0x30, 0x45, 0x94, 0xbc, 0x8d, 0x49, 0xf9, 0x3b, 0x90, 0x82, 0x4f, 0x73, 0x52, 0xa8, 0x8e,
    0x9a, 0xac, 0x7c, 0x53, 0x49, 0xfd, 0x9c, 0x96, 0x35, 0xd9, 0xf4, 0xfa, 0x6e, 0x3b, 0xf4, 0x51, 0x86, 0x1d, 0xe6, 0xeb,
    0x41, 0xb9, 0xac, 0x53, 0x63, 0x3e, 0xe9, 0xc4, 0x6d, 0xbb, 0x43, 0x8d, 0xfd, 0x6c, 0x3d, 0xf4, 0xbb, 0x6d, 0x12, 0xbb,
    0x6f, 0xbc, 0xdf, 0x5e, 0x3b, 0x62, 0x36, 0x41, 0x5c, 0xd9, 0x0a, 0x3a, 0x23, 0xda, 0xc5, 0x3f};
const Bytes kStored = {0x01, 0x0d, 0x00, 0xf2, 0xff, 0x73, 0x74, 0x6f, 0x72, 0x65, 0x64, 0x20, 0x62, 0x79, 0x74, 0x65, 0x73, 0x21};
const Bytes kWrapped = {0x78, 0xda, 0x2b, 0x2f, 0x4a, 0x2c, 0x28, 0x48, 0x4d, 0x51, 0x28, 0x47, 0xa5, 0x01, 0x6e, 0x0f, 0x09, 0x1a};

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

}  // namespace

// The return value is the number of input bytes taken, so equality with the input size shows that
// the whole stream was used. The output is emptied between calls, so each check sees one stream
// only.
TEST(Inflate, DecodesEachBlockType) {
  Bytes out;
  EXPECT_EQ(odInflateRaw(kFixed.data(), kFixed.size(), 1000, out), kFixed.size());
  EXPECT_EQ(text(out), "abcabcabcabcabcabc hello hello hello");

  out.clear();
  EXPECT_EQ(odInflateRaw(kDynamic.data(), kDynamic.size(), 1000, out), kDynamic.size());
  ASSERT_EQ(out.size(), 300u);
  EXPECT_EQ(text(out).substr(0, 12), "bacaaabaaaac");
  // The checksum covers all 300 bytes, of which only the first 12 are compared as text.
  EXPECT_EQ(odCrc32(out.data(), out.size()), 0x53288217u);

  out.clear();
  EXPECT_EQ(odInflateRaw(kStored.data(), kStored.size(), 1000, out), kStored.size());
  EXPECT_EQ(text(out), "stored bytes!");

  out.clear();
  EXPECT_EQ(odInflateZlib(kWrapped.data(), kWrapped.size(), 1000, out), kWrapped.size());
  EXPECT_EQ(text(out), "wrapped wrapped wrapped");
}

TEST(Inflate, ChecksumsOfKnownValues) {
  const std::string digits = "123456789", wiki = "Wikipedia";
  EXPECT_EQ(odCrc32(reinterpret_cast<const uint8_t*>(digits.data()), digits.size()), 0xCBF43926u);
  EXPECT_EQ(odAdler32(reinterpret_cast<const uint8_t*>(wiki.data()), wiki.size()), 0x11E60398u);
}

// Raw deflate carries no total length: the final block alone ends it. A caller finds what follows
// from the return value, which must not include the extra bytes.
TEST(Inflate, ReportsBytesTakenWhenDataFollows) {
  Bytes in = kFixed;
  in.insert(in.end(), {'t', 'a', 'i', 'l'});
  Bytes out;
  EXPECT_EQ(odInflateRaw(in.data(), in.size(), 1000, out), kFixed.size());
  Bytes stored = kStored;
  stored.push_back('x');
  out.clear();
  EXPECT_EQ(odInflateRaw(stored.data(), stored.size(), 1000, out), kStored.size());
}

TEST(Inflate, LongRunsThroughOverlappingMatches) {
  // At distance 1 the source of a match overlaps its target, so a decoder must copy byte by byte;
  // a block copy would read bytes not written yet.
  Bytes run = dwftest::deflateRun('z', 100000);
  Bytes out;
  odInflateRaw(run.data(), run.size(), 100000, out);
  ASSERT_EQ(out.size(), 100000u);
  EXPECT_EQ(out.front(), 'z');
  EXPECT_EQ(out.back(), 'z');
  Bytes many(200000);
  // Without the i >> 9 term the values would repeat every 256 bytes, and data shifted by that much
  // would look right.
  for (size_t i = 0; i < many.size(); ++i) many[i] = uint8_t(i * 7 + (i >> 9));
  Bytes stored = dwftest::deflateStored(many);
  out.clear();
  // The limit equals the exact output size, which must still be accepted.
  odInflateRaw(stored.data(), stored.size(), many.size(), out);
  EXPECT_EQ(out, many);
}

TEST(Inflate, RefusesDamagedStreams) {
  struct Case { const char* what; Bytes data; OdResult code; };
  Bytes truncated(kDynamic.begin(), kDynamic.begin() + 60);
  Bytes badStoredLength = kStored;
  // Bytes 3 and 4 hold the inverted length; changing one of them makes the pair disagree while the
  // data stays whole.
  badStoredLength[3] ^= 0xFF;
  Bytes shortStored(kStored.begin(), kStored.end() - 3);
  // The low bit of 7 says last block and the next two give type 3, which deflate reserves.
  Bytes reserved = {0x07, 0x00};
  // Fixed block: a literal, then length 3 at distance 2 before anything but one byte exists.
  Bytes farDistance = {0x4b, 0x04, 0x42, 0x00};
  Bytes badWrapperCheck = kWrapped;
  // The two zlib header bytes must form a multiple of 31: 0x78DA is 31 * 998, and 0x78DB is not.
  badWrapperCheck[1] ^= 1;
  Bytes badAdler = kWrapped;
  // Only the Adler-32 trailer changes, so the data decodes and the final comparison has to fail.
  badAdler.back() ^= 0x55;
  const Case cases[] = {
      {"truncated dynamic block", truncated, eInvalidInput},
      {"stored length check", badStoredLength, eInvalidInput},
      {"stored block cut short", shortStored, eInvalidInput},
      {"reserved block type", reserved, eInvalidInput},
      {"distance before the start", farDistance, eInvalidInput},
      {"empty input", Bytes(), eInvalidInput},
  };
  for (const auto& c : cases) {
    Bytes out;
    try {
      odInflateRaw(c.data.data(), c.data.size(), 1 << 20, out);
      ADD_FAILURE() << c.what << " decoded";
    } catch (const OdError& e) {
      EXPECT_EQ(e.code(), c.code) << c.what;
    }
  }
  for (const Bytes& b : {badWrapperCheck, badAdler, Bytes(kWrapped.begin(), kWrapped.end() - 2)}) {
    Bytes out;
    EXPECT_THROW(odInflateZlib(b.data(), b.size(), 1000, out), OdError);
  }
}

TEST(Inflate, StopsAtTheOutputLimit) {
  // Ten mebibytes of zeros take about 66 KB of input, so the size of the input says little about
  // that of the output.
  Bytes bomb = dwftest::deflateRun(0, 10 << 20);
  Bytes out;
  try {
    odInflateRaw(bomb.data(), bomb.size(), 4096, out);
    FAIL() << "decoded past the limit";
  } catch (const OdError& e) {
    EXPECT_EQ(e.code(), eOutOfMemory);
    EXPECT_EQ(std::string(e.what()).rfind("out of memory: ", 0), 0u) << e.what();
  }
  // The output must stay within the limit even on failure, so the check has to come during
  // decoding, not after it.
  EXPECT_LE(out.size(), 4096u);
  out.clear();
  // The stored text has 13 bytes, one more than this limit.
  EXPECT_THROW(odInflateRaw(kStored.data(), kStored.size(), 12, out), OdError);
}

TEST(Inflate, GarbageNeverHangsOrOverruns) {
  // Pseudo-random inputs: each decodes or throws, within the limit.
  uint32_t seed = 12345;
  for (int round = 0; round < 2000; ++round) {
    Bytes junk(size_t(1 + round % 97));
    // The fixed seed makes every run see the same inputs. Bits 16 to 23 are used because the low
    // bits of such a generator repeat after short periods.
    for (auto& b : junk) { seed = seed * 1103515245u + 12345u; b = uint8_t(seed >> 16); }
    Bytes out;
    // Only OdError is accepted; another exception type would leave the loop and fail the test.
    try { odInflateRaw(junk.data(), junk.size(), 1 << 16, out); } catch (const OdError&) {}
    EXPECT_LE(out.size(), size_t(1 << 16));
  }
}
