// The ZIP container: entries, names, prefixes, and refusal of damaged, hostile and encrypted archives.
#include "DwfTestSupport.h"
#include "kit/OdError.h"
#include "kit/dwf/ZipArchive.h"
#include <gtest/gtest.h>

using namespace dwftest;

namespace {

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

OdResult readError(Bytes zip, const std::string& name) {
  try {
    ZipArchive z(std::move(zip));
    z.read(name);
  } catch (const OdError& e) {
    return e.code();
  }
  return eOk;
}

}  // namespace

TEST(ZipArchive, ReadsStoredAndDeflatedEntriesByName) {
  Bytes zip = makeZip({{"dir\\First.txt", bytesOf("one"), false},
                       {"second.bin", bytesOf("two two two")},
                       {"run.dat", Bytes(5000, 'r'), true, deflateRun('r', 5000)}},
                      bytesOf("(DWF V06.00)"));
  ZipArchive z(zip);
  ASSERT_EQ(z.entries().size(), 3u);
  EXPECT_EQ(z.entries()[0].name, "dir\\First.txt");
  EXPECT_EQ(z.entries()[0].method, 0);
  EXPECT_EQ(text(z.read("DIR/first.TXT")), "one");  // either separator, any case
  EXPECT_EQ(text(z.read("second.bin")), "two two two");
  EXPECT_EQ(z.read("run.dat"), Bytes(5000, 'r'));
  EXPECT_EQ(z.find("missing"), nullptr);
  EXPECT_EQ(readError(zip, "missing"), eKeyNotFound);
}

TEST(ZipArchive, OffsetsCountingFromAfterAPrefix) {
  // An archive written on its own and then put behind a header: offsets miss the prefix.
  Bytes bare = makeZip({{"a.txt", bytesOf("alpha")}});
  Bytes prefixed = bytesOf("(DWF V06.00)");
  prefixed.insert(prefixed.end(), bare.begin(), bare.end());
  ZipArchive z(prefixed);
  EXPECT_EQ(text(z.read("a.txt")), "alpha");
}

TEST(ZipArchive, RefusesDamagedArchives) {
  Bytes good = makeZip({{"a.txt", bytesOf("hello hello hello")}, {"b.txt", bytesOf("world")}}, bytesOf("(DWF V06.00)"));
  struct Case { const char* what; Bytes zip; };
  Bytes truncated(good.begin(), good.begin() + long(good.size() / 2));
  Bytes noEnd(good.begin(), good.end() - 22);
  Bytes dirCut = good;
  dirCut[dirCut.size() - 22 + 12] = 0xFF;  // directory size larger than the file
  Bytes manyEntries = good;
  manyEntries[manyEntries.size() - 22 + 10] = 0x50;  // 20000+ entries declared
  manyEntries[manyEntries.size() - 22 + 11] = 0x4E;
  const Case cases[] = {{"truncated", truncated}, {"no end record", noEnd}, {"directory size", dirCut},
                        {"too many entries", manyEntries}, {"empty", Bytes()}};
  for (const auto& c : cases) EXPECT_THROW(ZipArchive z(c.zip), OdError) << c.what;
}

TEST(ZipArchive, RefusesDamagedOrHostileEntries) {
  Bytes payload = bytesOf("a payload of some length for the check");
  // One damaged data byte: the CRC check fails.
  Bytes crc = makeZip({{"e", payload, false}});
  crc[30 + 1 + 5] ^= 0x20;
  EXPECT_EQ(readError(crc, "e"), eInvalidInput);
  // Stored entry whose declared size differs from its data.
  ZipItem wrongSize{"e", payload, false};
  wrongSize.declaredSize = payload.size() + 10;
  EXPECT_EQ(readError(makeZip({wrongSize}), "e"), eInvalidInput);
  // Deflated data that expands beyond its declared size.
  ZipItem liar{"e", Bytes(100000, 'x'), true, deflateRun('x', 100000)};
  liar.declaredSize = 1000;
  EXPECT_EQ(readError(makeZip({liar}), "e"), eInvalidInput);
  // A bomb: a huge declared size from a few hundred bytes.
  ZipItem bomb{"e", Bytes(10, 0), true, deflateRun(0, 300000)};
  bomb.declaredSize = 200u << 20;
  EXPECT_EQ(readError(makeZip({bomb}), "e"), eInvalidInput);
  // Encrypted.
  ZipItem secret{"e", payload};
  secret.flags = 1;
  EXPECT_EQ(readError(makeZip({secret}), "e"), eDecryptionError);
  // Damaged deflate data.
  ZipItem broken{"e", payload, true, Bytes{0x07, 0x00, 0x00}};
  EXPECT_EQ(readError(makeZip({broken}), "e"), eInvalidInput);
}

TEST(ZipArchive, TotalOfAllReadsIsBounded) {
  ZipArchive::Limits limits;
  limits.maxTotalSize = 150000;
  ZipItem a{"a", Bytes(100000, 'a'), true, deflateRun('a', 100000)};
  ZipItem b = a;
  b.name = "b";
  ZipArchive z(makeZip({a, b}), limits);
  z.read("a");
  EXPECT_THROW(z.read("b"), OdError);
}
