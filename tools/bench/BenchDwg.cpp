/*
 * Enlarges a DWG drawing held in memory: small entities are copied under new handles until the
 * object map has the wanted number of entries, and the result is written in the source's own file
 * layout. multiply reads the source and picks one of three writers by version. Each writer gets
 * its copies from copyEntities and a new map from objectMap, then rebuilds whatever stores an
 * address, a size or a checksum. The two paged layouts compress through one shared tokenizer, and
 * the 2007 layout adds Reed-Solomon coding. Failures are reported by throwing DwgError.
 */
#include "BenchDwg.h"

#include "DwgBytes.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "kit/dwg/BitReader.h"
#include "kit/dwg/Crc.h"
#include "kit/dwg/Decompressor2007.h"
#include "kit/dwg/DwgFile.h"
#include "kit/dwg/ReedSolomon2007.h"
#include "kit/dwg/Sections.h"

namespace benchdwg {
namespace {

using dwg::DwgError;
using dwg::Version;

using dwgbytes::append32;
using dwgbytes::append64;
using dwgbytes::kMaxPage;
using dwgbytes::magic;
using dwgbytes::put32;
using dwgbytes::put64;

// Put together byte by byte, so neither the alignment of p nor the byte order of the machine
// matters.
uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint64_t le64(const uint8_t* p) { return le32(p) | (uint64_t(le32(p + 4)) << 32); }

// Writes `count` bits of value, most significant first, from bit `bit` of p (bit 0 is the top bit of p[0]).
void putBits(uint8_t* p, size_t bit, unsigned count, uint64_t value) {
  for (unsigned i = 0; i < count; ++i, ++bit) {
    // bit & 7 picks the place in the byte and bit >> 3 the byte: putBits(p, 3, 2, 1) clears mask
    // 0x10 and sets mask 0x08 of p[0]. Neighbouring bits keep their values.
    const uint8_t mask = static_cast<uint8_t>(0x80u >> (bit & 7));
    if ((value >> (count - 1 - i)) & 1) p[bit >> 3] |= mask;
    else p[bit >> 3] &= static_cast<uint8_t>(~mask);
  }
}

// A raw long inside a bit stream: its bytes from the lowest, each most significant bit first.
void putBitLong(uint8_t* p, size_t bit, uint32_t v) {
  // For 0x12345678 the bytes 78 56 34 12 are written, each possibly straddling two bytes of p.
  for (unsigned i = 0; i < 4; ++i) putBits(p, bit + 8 * i, 8, (v >> (8 * i)) & 0xFF);
}

// ---- LZ77 tokens shared by the two page codecs ----

struct Token {
  // Positions refer to the input; the token holds no bytes of its own.
  size_t literalStart = 0, literals = 0;   // the literal run before the match
  size_t length = 0, distance = 0;         // the match; length 0 ends the stream
};

struct LzLimits {
  size_t firstLiterals;   // the first run is at least this long
  // The largest distance that a match may reach back.
  size_t window;
  size_t maxLength;
  size_t farDistance;     // from this distance on a match must be at least farMinLength long
  size_t farMinLength;
};

// Greedy parse over hash chains of three-byte prefixes.
std::vector<Token> tokenize(const uint8_t* p, size_t n, const LzLimits& lim) {
  constexpr unsigned kHashBits = 15;
  // head holds the latest position for each hash and prev links a position to the one before it
  // with the same hash; -1 ends a chain.
  std::vector<int32_t> head(size_t(1) << kHashBits, -1), prev(n, -1);
  auto hash = [&](size_t i) {
    uint32_t v = uint32_t(p[i]) | (uint32_t(p[i + 1]) << 8) | (uint32_t(p[i + 2]) << 16);
    // Different prefixes can share a hash; that costs time but no correctness, since candidates
    // are compared byte by byte.
    return (v * 2654435761u) >> (32 - kHashBits);
  };
  auto insert = [&](size_t i) {
    // The last two positions have no three bytes left to hash; reading them would run past the
    // input.
    if (i + 3 > n) return;
    uint32_t h = hash(i);
    prev[i] = head[h];
    head[h] = static_cast<int32_t>(i);
  };
  std::vector<Token> out;
  size_t i = 0, litStart = 0;
  while (i < n) {
    size_t bestLen = 0, bestDist = 0;
    // Both formats open with a literal run of a minimum length, so no match may start before it.
    if (i >= lim.firstLiterals && i + 3 <= n) {
      // At most 32 candidates are tried, which bounds the time on repetitive data at the price of
      // sometimes missing a longer match.
      int chain = 32;
      for (int32_t cand = head[hash(i)]; cand >= 0 && chain-- > 0; cand = prev[size_t(cand)]) {
        size_t d = i - size_t(cand);
        // A chain runs from the nearest position to the farthest, so the first candidate outside
        // the window ends the search.
        if (d > lim.window) break;
        // A match may be longer than its distance and so overlap itself: a run of equal bytes
        // becomes one literal and a match at distance 1.
        size_t len = 0, most = std::min(lim.maxLength, n - i);
        while (len < most && p[size_t(cand) + len] == p[i + len]) ++len;
        if (d >= lim.farDistance && len < lim.farMinLength) continue;
        // Strictly longer, so among matches of equal length the nearest is kept; short distances
        // have shorter codes.
        if (len > bestLen) {
          bestLen = len;
          bestDist = d;
        }
      }
    }
    if (bestLen >= 3) {
      out.push_back(Token{litStart, i - litStart, bestLen, bestDist});
      // The positions inside the match go into the chains too, so later matches can start there.
      for (size_t k = 0; k < bestLen; ++k) insert(i + k);
      i += bestLen;
      litStart = i;
    } else {
      insert(i++);
    }
  }
  // The closing token is added even when no literals are left, so the list is never empty and
  // callers may read tokens[0].
  out.push_back(Token{litStart, n - litStart, 0, 0});
  return out;
}

// ---- 2004 pages ----

void literalLength2004(std::vector<uint8_t>& out, size_t n) {   // n >= 4
  // Runs of 4 to 18 fit in one byte, as 1 to 15. Longer ones start with a 0, then one 0 for each
  // further 255 and a last nonzero byte: 300 leaves 282 after 18, so it becomes 00 00 1B.
  if (n <= 0x12) {
    out.push_back(static_cast<uint8_t>(n - 3));
    return;
  }
  out.push_back(0);
  for (size_t r = n - 0x12;; r -= 0xFF) {
    if (r <= 0xFF) {
      out.push_back(static_cast<uint8_t>(r));
      return;
    }
    out.push_back(0);
  }
}

void longLength2004(std::vector<uint8_t>& out, size_t n) {   // n >= 1
  // The same scheme with 255 as the one-byte limit: 600 becomes 00 00 5A, that is 255 + 255 + 90.
  if (n <= 0xFF) {
    out.push_back(static_cast<uint8_t>(n));
    return;
  }
  out.push_back(0);
  for (size_t r = n - 0xFF;; r -= 0xFF) {
    if (r <= 0xFF) {
      out.push_back(static_cast<uint8_t>(r));
      return;
    }
    out.push_back(0);
  }
}

void match2004(std::vector<uint8_t>& out, size_t count, size_t distance, unsigned literals) {
  const size_t o = distance - 1;
  // Short form, two bytes for lengths 3 to 14 and distances up to 1024. Length 5 at distance 10
  // with 2 literals after it gives 66 02: (5 + 1) << 4, the low two bits of 9 in the middle, the
  // literal count at the bottom, then 9 >> 2.
  if (count <= 14 && o <= 0x3FF) {
    out.push_back(static_cast<uint8_t>(((count + 1) << 4) | ((o & 3) << 2) | literals));
    out.push_back(static_cast<uint8_t>(o >> 2));
    return;
  }
  size_t two = o;
  if (o <= 0x3FFF) {
    // Lengths 3 to 33 give the opcodes 0x21 to 0x3F. 0x20 itself announces that the length, less
    // 33, follows separately.
    if (count <= 33) {
      out.push_back(static_cast<uint8_t>(0x1E + count));
    } else {
      out.push_back(0x20);
      longLength2004(out, count - 0x21);
    }
  } else {
    // Far distances are stored less 0x4000. With the window of 0x7FFF the result is at most
    // 0x3FFF, which fits the 14 bits written at the end.
    two = distance - 0x4000;
    if (count <= 17) {
      // Lengths 4 to 17 give 0x12 to 0x1F. Length 3 would give 0x11, the byte that ends the
      // stream, which is why compress2004 demands at least four bytes from far matches.
      out.push_back(static_cast<uint8_t>(0x10 | (count - 2)));
    } else {
      out.push_back(0x10);
      longLength2004(out, count - 9);
    }
  }
  // Shared by both longer forms: six low bits of the distance above the two-bit literal count,
  // then the eight high bits.
  out.push_back(static_cast<uint8_t>(((two & 0x3F) << 2) | literals));
  out.push_back(static_cast<uint8_t>(two >> 6));
}

// ---- 2007 pages ----

void literalLength2007(std::vector<uint8_t>& out, size_t n) {   // n >= 8
  // Runs of 8 to 22 fit in one byte, as 0 to 14; 0x0F announces a longer one.
  if (n <= 0x16) {
    out.push_back(static_cast<uint8_t>(n - 8));
    return;
  }
  out.push_back(0x0F);
  size_t r = n - 0x17;
  if (r < 0xFF) {
    out.push_back(static_cast<uint8_t>(r));
    return;
  }
  out.push_back(0xFF);
  r -= 0xFF;
  // What remains goes out as 16-bit words, low byte first, and a full word means that another
  // follows. A run of 300 becomes 0F FF 16 00: 23 + 255 + 22.
  for (;; r -= 0xFFFF) {
    size_t w = std::min<size_t>(r, 0xFFFF);
    out.push_back(static_cast<uint8_t>(w));
    out.push_back(static_cast<uint8_t>(w >> 8));
    if (w != 0xFFFF) return;
  }
}

// Literal runs are stored shuffled: order[n][k] is the stored index of output byte k in a run of n (1..32).
// Taken from the decompressor itself, so the two cannot disagree.
const std::array<std::array<uint8_t, 32>, 33>& literalOrder() {
  // Built on first use and kept for the rest of the run.
  static const auto table = [] {
    std::array<std::array<uint8_t, 32>, 33> t{};
    for (size_t n = 1; n <= 32; ++n) {
      std::vector<uint8_t> s;
      size_t at = 0;
      if (n >= 8) {
        // A run of eight or more can open a stream, so its output starts at 0.
        literalLength2007(s, n);
      } else {
        // Eight literals, a three-byte copy that carries n literals after it.
        s.push_back(0);
        for (int i = 0; i < 8; ++i) s.push_back(static_cast<uint8_t>(0xE0 + i));
        // Copies three bytes from distance 1; the low three bits of the second byte hold the count
        // of literals that follow. The run under test therefore starts at output byte 8 + 3 = 11.
        s.push_back(0x30);
        s.push_back(static_cast<uint8_t>(n));
        at = 11;
      }
      // Each stored byte is its own index, so the decompressed output reads off directly as the
      // order.
      for (size_t i = 0; i < n; ++i) s.push_back(static_cast<uint8_t>(i));
      std::vector<uint8_t> out = dwg::decompress2007(s.data(), s.size(), 64);
      for (size_t k = 0; k < n; ++k) t[n][k] = out.at(at + k);
    }
    return t;
  }();
  return table;
}

void literals2007(std::vector<uint8_t>& out, const uint8_t* p, size_t n) {
  const auto& order = literalOrder();
  while (n > 0) {
    // The order is known for runs up to 32, so longer ones go in blocks of 32 with the shorter
    // block last.
    size_t chunk = std::min<size_t>(n, 32);
    uint8_t stored[32];
    // The inverse of what the decompressor does: output byte k is put where the decompressor will
    // fetch it.
    for (size_t k = 0; k < chunk; ++k) stored[order[chunk][k]] = p[k];
    out.insert(out.end(), stored, stored + chunk);
    p += chunk;
    n -= chunk;
  }
}

void match2007(std::vector<uint8_t>& out, size_t count, size_t distance, unsigned literals) {
  const size_t o = distance - 1;
  if (count <= 14 && o <= 0x1FF) {
    // Length 5 at distance 20 with 2 literals after it gives 53 0A: 19 is 0x13, its low digit
    // joins the length, and its upper part sits above the three literal bits.
    out.push_back(static_cast<uint8_t>((count << 4) | (o & 0x0F)));
    out.push_back(static_cast<uint8_t>(((o >> 4) << 3) | literals));
  } else if (count <= 18 && o <= 0x1FFF) {
    // Lengths 3 to 18 and distances up to 0x2000, whose upper five bits share the last byte with
    // the literal count.
    out.push_back(static_cast<uint8_t>(0x10 | (count - 3)));
    out.push_back(static_cast<uint8_t>(o & 0xFF));
    out.push_back(static_cast<uint8_t>(((o >> 8) << 3) | literals));
  } else {   // count <= 0xFF, distance <= 0xFFFF
    // In this form the distance is stored as it is, not less one. The length is split: its low
    // three bits go here and the upper five above the literal count, so length 100 gives 0x24 here
    // and 0x60 there. compress2007 sets its window and length limits to what fits.
    out.push_back(static_cast<uint8_t>(0x20 | (count & 7)));
    out.push_back(static_cast<uint8_t>(distance & 0xFF));
    out.push_back(static_cast<uint8_t>(distance >> 8));
    out.push_back(static_cast<uint8_t>((count & 0xF8) | literals));
  }
}

// Code words of 255 bytes, k data bytes then the parity, interleaved over the words (byte j of word b at
// j * words + b); the data is zero-padded to whole words.
std::vector<uint8_t> reedSolomonEncode(std::vector<uint8_t> data, size_t k, unsigned poly) {
  // At least one word is made, even for empty data. The parity is 16 bytes for k = 239 and 4 for k
  // = 251.
  const size_t words = std::max<size_t>(1, (data.size() + k - 1) / k), parity = 255 - k;
  data.resize(words * k, 0);
  std::array<uint8_t, 512> exp{};
  std::array<int, 256> log{};
  // Powers and logarithms of the generator 2 in GF(256). poly must include its 0x100 bit: the xor
  // then clears bit 8, so x stays a valid index into log.
  unsigned x = 1;
  for (int i = 0; i < 255; ++i) {
    exp[size_t(i)] = static_cast<uint8_t>(x);
    log[x] = i;
    x <<= 1;
    if (x & 0x100) x ^= poly;
  }
  // The second half repeats the first, so that the sum of two logarithms, at most 508, needs no
  // modulo.
  for (int i = 255; i < 512; ++i) exp[size_t(i)] = exp[size_t(i) - 255];
  // Zero has no logarithm and is handled apart.
  auto mul = [&](uint8_t a, uint8_t b) -> uint8_t { return a && b ? exp[size_t(log[a] + log[b])] : 0; };
  // g(x) = (x - alpha^1) ... (x - alpha^parity), monic; g[i] is the coefficient of x^i.
  std::vector<uint8_t> g(parity + 1, 0);
  g[0] = 1;
  for (size_t r = 1; r <= parity; ++r) {
    // Multiplies g by the next factor in place. It runs from the top down because g[i] needs the
    // old g[i - 1]; subtraction is xor in this field.
    for (size_t i = r; i > 0; --i) g[i] = static_cast<uint8_t>(g[i - 1] ^ mul(g[i], exp[r]));
    g[0] = mul(g[0], exp[r]);
  }
  std::vector<uint8_t> out(words * 255);
  std::vector<uint8_t> rem(parity);
  for (size_t b = 0; b < words; ++b) {
    const uint8_t* d = data.data() + b * k;
    std::fill(rem.begin(), rem.end(), 0);
    // Polynomial division by g, with the last data byte of the word as the highest power. The
    // remainder left in rem is the parity that makes the whole word divisible by g.
    for (size_t i = k; i-- > 0;) {
      uint8_t fb = static_cast<uint8_t>(d[i] ^ rem[parity - 1]);
      for (size_t j = parity - 1; j > 0; --j) rem[j] = static_cast<uint8_t>(rem[j - 1] ^ mul(fb, g[j]));
      rem[0] = mul(fb, g[0]);
    }
    for (size_t j = 0; j < k; ++j) out[j * words + b] = d[j];
    for (size_t j = 0; j < parity; ++j) out[(k + j) * words + b] = rem[j];
  }
  // The reader's own check runs over the finished words, so a wrong table or polynomial stops here
  // and not in a written file.
  if (dwg::reedSolomonBadWords(out.data(), out.size(), words, k, poly) != 0)
    throw DwgError("Reed-Solomon encoder: code words do not check");
  return out;
}

// ---- objects ----

// Entities that sub-entities hang under, or that hang under another entity, stay single; so do viewports.
bool copiedKind(uint16_t type) {
  namespace T = dwg::ObjectType;
  switch (type) {
    case T::Attrib: case T::Block: case T::EndBlk: case T::SeqEnd: case T::Vertex2d: case 0x0B: case 0x0C: case 0x0D:
    case 0x0E: case T::Polyline2d: case T::Polyline3d: case 0x1D: case 0x1E: case T::Viewport:
      return false;
    default:
      return true;
  }
}

// Larger entities (long polylines, solids' bodies, proxies) are rare among the many objects of a large drawing.
constexpr size_t kLargestCopied = 512;

// Seven bits per byte, lowest group first, with the top bit set while more follow: 300 becomes AC
// 02. The do loop writes one byte even for 0.
void appendUmc(std::vector<uint8_t>& out, uint64_t v) {
  do {
    uint8_t b = v & 0x7F;
    v >>= 7;
    if (v) b |= 0x80;
    out.push_back(b);
  } while (v);
}

void appendMc(std::vector<uint8_t>& out, int64_t v) {
  // Negated as unsigned, so that the smallest int64_t does not overflow.
  uint64_t m = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
  // The last byte holds six value bits, since 0x40 is the sign there, so the loop runs while more
  // than six bits are left: -300 becomes AC 42.
  for (; m >= 0x40; m >>= 7) out.push_back(static_cast<uint8_t>((m & 0x7F) | 0x80));
  out.push_back(static_cast<uint8_t>(m | (v < 0 ? 0x40 : 0)));
}

void appendMs(std::vector<uint8_t>& out, uint64_t v) {
  do {
    // Fifteen bits per 16-bit word, low byte first, with the top bit set while more follow: 40000
    // becomes 40 9C 01 00.
    uint16_t w = v & 0x7FFF;
    v >>= 15;
    if (v) w |= 0x8000;
    out.push_back(static_cast<uint8_t>(w));
    out.push_back(static_cast<uint8_t>(w >> 8));
  } while (v);
}

// An entity to copy: its bytes (size field, body, CRC), with where its own handle's value lies.
struct Copyable {
  std::vector<uint8_t> bytes;
  size_t bodyAt = 0;       // from the object's start
  size_t size = 0;         // of the body
  size_t handleBit = 0;    // of the handle's value within the body
  // The bytes that the handle takes in the entity. A copy reuses this room unchanged, so its new
  // handle must fit.
  unsigned handleBytes = 0;
};

// The entity's bytes with its owner named absolutely (as a soft pointer), so that copies under other handles
// keep it; the owner is the first reference of the handle stream, which ends the body.
Copyable withAbsoluteOwner(const dwg::ObjectRecord& o, Version v) {
  // A relative owner is an offset from the entity's own handle and must be resolved while that
  // handle is still known.
  const uint64_t owner = o.owner.absolute(o.handle);
  unsigned ownerBytes = 0;
  for (uint64_t h = owner; h; h >>= 8) ++ownerBytes;
  // A reference is one byte of code and length followed by its value, so the old owner takes 8 + 8
  // * counter bits.
  const size_t ownerBit = o.handleStartBit, afterOwner = ownerBit + 8 + 8 * size_t(o.owner.counter);
  // The old and new references differ by whole bytes, so the body still ends on a byte boundary. A
  // reference of 16 bits replaced by one of 24 makes the body one byte longer.
  const size_t endBit = size_t(o.size) * 8, bodyBits = endBit - (afterOwner - ownerBit) + 8 + 8 * ownerBytes;
  std::vector<uint8_t> body(bodyBits / 8, 0);
  auto copyBits = [&](size_t to, size_t from, size_t count) {
    // Copied bit by bit, because the handle stream can start at any bit.
    for (size_t i = 0; i < count; ++i) putBits(body.data(), to + i, 1, (o.body[(from + i) >> 3] >> (7 - ((from + i) & 7))) & 1);
  };
  // Everything before the handle stream keeps its place, so a bit size stored there still points
  // at the stream's start.
  copyBits(0, 0, ownerBit);
  putBits(body.data(), ownerBit, 8, 0x40 | ownerBytes);
  putBits(body.data(), ownerBit + 8, 8 * ownerBytes, owner);
  copyBits(ownerBit + 8 + 8 * ownerBytes, afterOwner, endBit - afterOwner);
  Copyable c;
  appendMs(c.bytes, body.size());
  if (v >= Version::R2010) appendUmc(c.bytes, body.size() * 8 - ownerBit);   // the handle stream's bits
  c.bodyAt = c.bytes.size();
  c.size = body.size();
  c.bytes.insert(c.bytes.end(), body.begin(), body.end());
  // Room for the CRC, which copyEntities computes once the new handle is in.
  c.bytes.resize(c.bytes.size() + 2);
  return c;
}

struct Objects {
  std::vector<uint8_t> copies;              // to append to the objects data
  std::vector<dwg::ObjectMapEntry> map;     // the source's objects and the copies
};

// Copies of the entities under new handles, one after another; a copy differs from its entity only in its
// handle, its CRC and an owner named absolutely.
Objects copyEntities(const dwg::DwgFile& f, size_t objects, uint64_t base) {
  const uint8_t* buf = f.objectsData();
  const Version v = f.version();
  Objects out;
  out.map = f.objectMap();
  // New handles start above both the seed in the header and the highest handle in the map, so they
  // meet no existing one.
  uint64_t top = f.header().handSeed;
  for (const auto& e : out.map) top = std::max(top, uint64_t(e.handle));
  // The source already has enough objects: its map is returned as it is, with no copies.
  if (objects <= out.map.size()) return out;
  std::vector<Copyable> sources;
  for (size_t i = 0; i < out.map.size(); ++i) {
    dwg::ObjectRecord o;
    // An object that cannot be parsed is no source for copies, but its map entry stays.
    try {
      o = f.object(i);
    } catch (const DwgError&) {
      continue;
    }
    // Sources must be intact: the CRC holds and the handle in the record agrees with the one in
    // the map.
    if (!o.isEntity || !o.crcOk || o.handle != o.mapHandle || !copiedKind(o.type) || o.size > kLargestCopied) continue;
    Copyable c;
    // Codes from 6 up name the owner relative to the entity's handle and would point elsewhere
    // under a new one. Other references can be copied byte for byte, with the size field in front
    // and the two CRC bytes behind.
    if (o.hasOwner && o.owner.code >= 6) {
      c = withAbsoluteOwner(o, v);
    } else {
      c.bytes.assign(buf + o.offset, o.body + o.size + 2);
      c.bodyAt = size_t(o.body - (buf + o.offset));
      c.size = o.size;
    }
    // Reads up to the handle: the type, the raw long that R2000 to R2007 have there, then the byte
    // whose low four bits give the handle's length. The reader then stands at the first bit of the
    // value.
    dwg::BitReader r(c.bytes.data() + c.bodyAt, c.size, v);
    r.OT();
    if (v >= Version::R2000 && v < Version::R2010) r.RL();
    c.handleBytes = r.RC() & 0x0F;
    c.handleBit = r.bitPos();
    if (c.handleBytes > 0) sources.push_back(std::move(c));
  }
  const size_t wanted = objects - out.map.size();
  unsigned need = 0;
  // The number of bytes that the highest new handle needs. With top at 0xFFF0 and 0x100 copies it
  // is 0x100F0, so three bytes.
  for (uint64_t last = top + wanted; last; last >>= 8) ++need;
  // A shorter field would cut the upper bytes off a new handle, and widening it would shift the
  // rest of the body, so those entities are dropped as sources.
  sources.erase(std::remove_if(sources.begin(), sources.end(), [&](const Copyable& c) { return c.handleBytes < need; }),
                sources.end());
  if (sources.empty()) throw DwgError("no entity to copy");
  uint64_t handle = top + 1;
  for (size_t k = 0; k < wanted; ++k, ++handle) {
    // Goes round the sources in turn, so the copies keep the mix of the usable entities.
    const Copyable& c = sources[k % sources.size()];
    const size_t at = out.copies.size();
    out.copies.insert(out.copies.end(), c.bytes.begin(), c.bytes.end());
    // Taken after the insert, which may have moved the buffer.
    uint8_t* p = out.copies.data() + at;
    putBits(p + c.bodyAt, c.handleBit, 8 * c.handleBytes, handle);
    // The CRC covers the size field and the body, new handle included, and is stored low byte
    // first, unlike the one in the object map.
    uint16_t crc = dwg::crc16(p, c.bodyAt + c.size, 0xC0C1);
    p[c.bodyAt + c.size] = static_cast<uint8_t>(crc);
    p[c.bodyAt + c.size + 1] = static_cast<uint8_t>(crc >> 8);
    // base is where the caller appends the copies, so the entry holds the final offset.
    out.map.push_back(dwg::ObjectMapEntry{handle, dwg::ObjectMapEntry::offsetOf(int64_t(base + at))});
  }
  return out;
}

// The object map section: parts of at most 2032 bytes, each with its own deltas and CRC, then an empty part.
std::vector<uint8_t> objectMap(std::vector<dwg::ObjectMapEntry> entries) {
  // Handle deltas are written unsigned, so the entries must be in ascending order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const dwg::ObjectMapEntry& a, const dwg::ObjectMapEntry& b) { return a.handle < b.handle; });
  std::vector<uint8_t> out, part;
  uint64_t handle = 0;
  int64_t offset = 0;
  auto close = [&] {
    // The size counts its own two bytes but not the CRC. Size and CRC are both stored high byte
    // first, and the CRC covers the size too.
    const size_t n = part.size() + 2, at = out.size();
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), part.begin(), part.end());
    uint16_t crc = dwg::crc16(out.data() + at, n, 0xC0C1);
    out.push_back(static_cast<uint8_t>(crc >> 8));
    out.push_back(static_cast<uint8_t>(crc));
    part.clear();
    handle = 0;
    offset = 0;
  };
  for (const auto& e : entries) {
    // A pair of 64-bit deltas takes at most ten bytes each, so closing the part 20 bytes early
    // keeps it within the limit whatever comes next.
    if (part.size() + 20 > 2030) close();
    appendUmc(part, e.handle - handle);
    appendMc(part, e.offset - offset);
    handle = e.handle;
    offset = e.offset;
  }
  if (!part.empty()) close();
  close();
  return out;
}

// ---- layouts ----

Drawing writeR15(const uint8_t* data, size_t size, const dwg::DwgFile& f, size_t objects) {
  Drawing d;
  // The source is kept byte for byte and the new parts go behind it, so addresses that are not
  // patched below remain valid.
  d.file.assign(data, data + size);
  std::vector<uint8_t>& out = d.file;
  Objects o = copyEntities(f, objects, out.size());
  out.insert(out.end(), o.copies.begin(), o.copies.end());
  const std::vector<uint8_t> map = objectMap(o.map);
  const uint32_t mapAt = static_cast<uint32_t>(out.size());
  out.insert(out.end(), map.begin(), map.end());

  const uint32_t count = le32(&out[0x15]);
  if (count > 16) throw DwgError("file header: implausible locator count");
  // Locators are nine bytes each: a number, an address and a size. With six of them the CRC lies
  // at 0x19 + 54 = 0x4F.
  const size_t crcAt = 0x19 + 9 * size_t(count);
  // The header CRC occurs in two variants. The one that matches the source is found before
  // anything is patched, and the same one is written back.
  const uint16_t stored = static_cast<uint16_t>(out[crcAt] | (out[crcAt + 1] << 8));
  const bool seeded = stored == dwg::crc16(out.data(), crcAt, 0xC0C1);
  bool found = false;
  for (size_t i = 0; i < count; ++i)
    if (out[0x19 + 9 * i] == 2) {   // the object map's locator
      put32(out, 0x1A + 9 * i, mapAt);
      put32(out, 0x1E + 9 * i, static_cast<uint32_t>(map.size()));
      found = true;
    }
  if (!found) throw DwgError("file header: no object map locator");
  static const uint16_t kXor[] = {0, 0, 0, 0xA598, 0x8101, 0x3CC4, 0x8461};
  // Computed after the locator was changed, since the locators lie in the range it covers.
  uint16_t crc = seeded ? dwg::crc16(out.data(), crcAt, 0xC0C1)
                        : static_cast<uint16_t>(dwg::crc16(out.data(), crcAt, 0) ^ (count < 7 ? kXor[count] : 0));
  out[crcAt] = static_cast<uint8_t>(crc);
  out[crcAt + 1] = static_cast<uint8_t>(crc >> 8);

  // The second header follows the object map and knows its own address.
  const dwg::SecondHeader& sh = f.secondHeader();
  if (sh.found) {
    const size_t at = out.size();
    // 32 + size takes in the 16-byte markers before and after the header.
    out.insert(out.end(), data + sh.address, data + sh.address + 32 + sh.size);
    uint8_t* p = out.data() + at + 16;
    // The top two bits of p[4] say how the address is stored; 0 means that a full raw long
    // follows, at bit 34, which can be overwritten in place.
    if ((p[4] >> 6) == 0) putBitLong(p, 34, static_cast<uint32_t>(at));
  }
  d.objects = o.map.size();
  d.copies = o.map.size() - f.objectMap().size();
  return d;
}

// Builds the file in out: the first 0x100 bytes come from the source and are patched at the end,
// and the pages follow. Pages start on multiples of 0x20, are numbered from 1 in file order and
// are recorded in pages, from which the page map is written.
class Pages2004 {
public:
  explicit Pages2004(const uint8_t* head) : out(head, head + 0x100) {}

  // A data page of section `section`; sets the stored (compressed) size and returns the page number.
  int32_t dataPage(uint32_t section, const uint8_t* p, size_t n, uint64_t start, bool compressed, uint32_t& storedSize) {
    std::vector<uint8_t> stored;
    if (compressed) {
      std::vector<uint8_t> padded(p, p + n);
      padded.resize(std::max<size_t>(n, 4), 0);   // a run under four bytes has no code
      stored = compress2004(padded.data(), padded.size());
    } else {
      stored.assign(p, p + n);
    }
    std::vector<uint8_t> hdr(32, 0);
    put32(hdr, 0, 0x4163043B);
    put32(hdr, 4, section);
    put32(hdr, 8, static_cast<uint32_t>(stored.size()));
    put32(hdr, 12, static_cast<uint32_t>(n));
    put32(hdr, 16, static_cast<uint32_t>(start));
    // The order matters: the data's checksum goes into the header first and seeds the header's own
    // checksum, which is computed while its field at 0x18 is still zero.
    const uint32_t sum = dwg::pageChecksum(0, stored.data(), stored.size());
    put32(hdr, 0x1C, sum);
    put32(hdr, 0x18, dwg::pageChecksum(sum, hdr.data(), hdr.size()));
    const uint64_t address = out.size();
    // The header is masked with its own address, so a page cannot be moved once it is written.
    const uint32_t mask = 0x4164536B ^ static_cast<uint32_t>(address);
    for (size_t j = 0; j < 32; j += 4) put32(hdr, j, le32(&hdr[j]) ^ mask);
    out.insert(out.end(), hdr.begin(), hdr.end());
    out.insert(out.end(), stored.begin(), stored.end());
    storedSize = static_cast<uint32_t>(stored.size());
    return finish(address);
  }

  // Builds a page without placing it, so the page map can be tried out at several sizes before one
  // is added.
  static std::vector<uint8_t> systemPageBytes(uint32_t type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> stored = compress2004(data.data(), data.size());
    std::vector<uint8_t> page(20, 0);
    put32(page, 0, type);
    put32(page, 4, static_cast<uint32_t>(data.size()));
    put32(page, 8, static_cast<uint32_t>(stored.size()));
    put32(page, 12, 2);
    // The header is summed while its checksum field is still zero, and the result seeds the sum
    // over the data.
    put32(page, 16, dwg::pageChecksum(dwg::pageChecksum(0, page.data(), 20), stored.data(), stored.size()));
    page.insert(page.end(), stored.begin(), stored.end());
    return page;
  }
  static size_t paddedSize(size_t n) { return (n + 0x1F) & ~size_t(0x1F); }

  int32_t systemPage(const std::vector<uint8_t>& page) {
    const uint64_t address = out.size();
    out.insert(out.end(), page.begin(), page.end());
    return finish(address);
  }

  std::vector<uint8_t> out;
  std::vector<std::pair<int32_t, uint32_t>> pages;   // number and size, in file order

private:
  int32_t finish(uint64_t address) {
    const std::vector<uint8_t>& m = magic();
    // Pads to the next multiple of 0x20, and the padding counts in the recorded size, as
    // paddedSize predicts.
    for (size_t i = 0; out.size() % 0x20; ++i) out.push_back(m[i]);
    const int32_t number = static_cast<int32_t>(pages.size() + 1);
    pages.emplace_back(number, static_cast<uint32_t>(out.size() - address));
    return number;
  }
};

// The sections of a 2004+ or 2007 drawing with the copies appended to its objects and a new object map.
dwg::SectionSet multipliedSections(dwg::SectionSet set, const dwg::DwgFile& f, size_t objects, Drawing& d) {
  auto it = set.data.find("AcDb:AcDbObjects");
  if (it == set.data.end() || !set.find("AcDb:Handles")) throw DwgError("no objects or object map section");
  // Object offsets count from the start of the section here, so the copies begin at its present
  // size.
  Objects o = copyEntities(f, objects, it->second.size());
  it->second.insert(it->second.end(), o.copies.begin(), o.copies.end());
  const std::vector<uint8_t> map = objectMap(o.map);
  set.data["AcDb:Handles"].assign(map.begin(), map.end());
  d.objects = o.map.size();
  d.copies = o.map.size() - f.objectMap().size();
  return set;
}

Drawing write2004(const uint8_t* data, size_t size, const dwg::DwgFile& f, size_t objects) {
  dwg::ProblemReporter strict(dwg::ReadMode::Strict, {});
  Drawing d;
  const dwg::SectionSet set = multipliedSections(dwg::readLayout2004(data, size, strict), f, objects, d);

  Pages2004 w(data);
  std::vector<uint8_t> smap;
  append32(smap, static_cast<uint32_t>(set.list.size()));
  append32(smap, 2);
  append32(smap, kMaxPage);
  append32(smap, 0);
  append32(smap, static_cast<uint32_t>(set.list.size()));
  static const dwg::SectionBytes none;
  for (size_t s = 0; s < set.list.size(); ++s) {
    const dwg::SectionInfo& info = set.list[s];
    // A section without a name or without data still gets its entry, with a size of 0 and no
    // pages.
    const dwg::SectionBytes* bytes = info.name.empty() ? nullptr : set.find(info.name);
    const dwg::SectionBytes& sec = bytes ? *bytes : none;
    std::vector<uint8_t> pageList;
    uint32_t pageCount = 0;
    for (size_t start = 0; start < sec.size(); start += kMaxPage, ++pageCount) {
      uint32_t stored = 0;
      int32_t number = w.dataPage(static_cast<uint32_t>(s), sec.data() + start, std::min(kMaxPage, sec.size() - start), start,
                                  info.compressed, stored);
      append32(pageList, static_cast<uint32_t>(number));
      append32(pageList, stored);
      append64(pageList, start);
    }
    append64(smap, sec.size());
    append32(smap, pageCount);
    append32(smap, kMaxPage);
    append32(smap, 1);
    append32(smap, info.compressed ? 2 : 1);
    // The same index as in the headers of the section's pages.
    append32(smap, static_cast<uint32_t>(s));
    append32(smap, 0);
    char name[64] = {};
    // At most 63 characters, so the field keeps a closing zero.
    std::memcpy(name, info.name.data(), std::min<size_t>(63, info.name.size()));
    smap.insert(smap.end(), name, name + 64);
    smap.insert(smap.end(), pageList.begin(), pageList.end());
  }
  const int32_t sectionMapId = w.systemPage(Pages2004::systemPageBytes(0x4163003B, smap));

  // The page map lists itself, so its size is settled by trying.
  const int32_t pageMapId = static_cast<int32_t>(w.pages.size() + 1);
  const uint64_t pageMapAddress = w.out.size();
  std::vector<uint8_t> pageMap;
  for (uint32_t guess = 0x20, tries = 0;; ++tries) {
    std::vector<uint8_t> pmap;
    for (const auto& p : w.pages) {
      append32(pmap, static_cast<uint32_t>(p.first));
      append32(pmap, p.second);
    }
    append32(pmap, static_cast<uint32_t>(pageMapId));
    // The guess is part of the data that gets compressed, so changing it can change the page's
    // size. The loop ends when the padded size equals the size listed.
    append32(pmap, guess);
    pageMap = Pages2004::systemPageBytes(0x41630E3B, pmap);
    const uint32_t need = static_cast<uint32_t>(Pages2004::paddedSize(pageMap.size()));
    if (need == guess) break;
    if (tries > 16) throw DwgError("page map: size does not settle");
    guess = need;
  }
  w.systemPage(pageMap);

  const uint64_t secondHeader = w.out.size();
  std::vector<uint8_t> hd(0x6C);
  // The source's header block is unmasked, changed and masked again, so fields not set below keep
  // their source values.
  for (size_t i = 0; i < hd.size(); ++i) hd[i] = static_cast<uint8_t>(data[0x80 + i] ^ magic()[i]);
  for (size_t at : {0x18, 0x1C, 0x20, 0x3C, 0x64}) put32(hd, at, 0);   // no gaps
  put32(hd, 0x28, static_cast<uint32_t>(pageMapId));
  put64(hd, 0x2C, secondHeader);
  put64(hd, 0x34, secondHeader);
  put32(hd, 0x40, static_cast<uint32_t>(w.pages.size()));
  put32(hd, 0x50, static_cast<uint32_t>(pageMapId));
  // Stored relative to the end of the 0x100-byte file header.
  put64(hd, 0x54, pageMapAddress - 0x100);
  put32(hd, 0x5C, static_cast<uint32_t>(sectionMapId));
  put32(hd, 0x60, static_cast<uint32_t>(w.pages.size()));
  // The CRC is taken over the block with its own field at zero.
  put32(hd, 0x68, 0);
  put32(hd, 0x68, dwg::crc32(hd.data(), hd.size(), 0));
  for (size_t i = 0; i < hd.size(); ++i) hd[i] ^= magic()[i];
  // The same block goes to 0x80 and to the end of the file; the addresses of the second one were
  // set above.
  std::memcpy(w.out.data() + 0x80, hd.data(), hd.size());
  std::memcpy(w.out.data() + 0xEC, magic().data() + 0xEC, 0x14);
  w.out.insert(w.out.end(), hd.begin(), hd.end());
  d.file = std::move(w.out);
  return d;
}

Drawing write2007(const uint8_t* data, size_t size, const dwg::DwgFile& f, size_t objects) {
  constexpr size_t kPagesBase = 0x480;
  dwg::ProblemReporter strict(dwg::ReadMode::Strict, {});
  Drawing d;
  const dwg::SectionSet set = multipliedSections(dwg::readLayout2007(data, size, strict), f, objects, d);

  std::vector<uint8_t> coded = dwg::reedSolomonData(data + 0x80, 0x3D8, 3, 239, true);
  int32_t comprLen = static_cast<int32_t>(le32(&coded[0x18]));
  std::vector<uint8_t> fh;
  // A negative length marks a header that is stored without compression.
  if (comprLen < 0) fh.assign(coded.begin() + 0x20, coded.begin() + 0x20 + std::min<size_t>(size_t(-int64_t(comprLen)), 0x110));
  else fh = dwg::decompress2007(&coded[0x20], std::min<size_t>(size_t(comprLen), coded.size() - 0x20), 0x110);
  fh.resize(0x110, 0);

  // Reserves the header area; the coded header overwrites part of it at the end, when the
  // addresses are known.
  std::vector<uint8_t> out(data, data + kPagesBase);
  struct PageEntry {
    uint64_t size;
    int64_t id;
  };
  std::vector<PageEntry> pages;
  auto addPage = [&](const std::vector<uint8_t>& bytes) {
    const size_t at = out.size();
    out.insert(out.end(), bytes.begin(), bytes.end());
    while (out.size() % 8) out.push_back(0);
    // The size includes the padding to eight bytes, and ids count from 1.
    pages.push_back(PageEntry{out.size() - at, int64_t(pages.size() + 1)});
    return pages.back().id;
  };
  auto systemPage = [](const std::vector<uint8_t>& bytes) {   // stored, one copy
    std::vector<uint8_t> padded = bytes;
    padded.resize((padded.size() + 7) & ~size_t(7), 0);
    return reedSolomonEncode(std::move(padded), 239, dwg::kRsSystemPoly);
  };

  std::vector<uint8_t> smap;
  static const dwg::SectionBytes none;
  for (const dwg::SectionInfo& info : set.list) {
    const dwg::SectionBytes* bytes = info.name.empty() ? nullptr : set.find(info.name);
    const dwg::SectionBytes& sec = bytes ? *bytes : none;
    std::vector<uint8_t> pageList;
    uint64_t pageCount = 0;
    for (size_t start = 0; start < sec.size(); start += kMaxPage, ++pageCount) {
      const size_t n = std::min(kMaxPage, sec.size() - start);
      // The compressor takes no fewer than eight bytes. Data that is shorter or does not shrink is
      // stored as it is, and then comp equals n in the page list.
      std::vector<uint8_t> stored = n >= 8 ? compress2007(sec.data() + start, n) : std::vector<uint8_t>();
      if (stored.empty() || stored.size() >= n) stored.assign(sec.data() + start, sec.data() + start + n);
      // Noted before the padding, as the page list needs the exact length.
      const size_t comp = stored.size();
      stored.resize((comp + 7) & ~size_t(7), 0);
      std::vector<uint8_t> page = reedSolomonEncode(std::move(stored), 251, dwg::kRsDataPoly);
      const int64_t id = addPage(page);
      append64(pageList, start);
      append64(pageList, pages.back().size);
      append64(pageList, uint64_t(id));
      append64(pageList, n);
      append64(pageList, comp);
      append64(pageList, 0);
      append64(pageList, 0);
    }
    std::vector<uint8_t> name;
    // Two bytes per character with the high one zero, then a two-byte terminator; the size written
    // below counts bytes, terminator included.
    for (char c : info.name) {
      name.push_back(static_cast<uint8_t>(c));
      name.push_back(0);
    }
    if (!name.empty()) name.insert(name.end(), {0, 0});
    append64(smap, sec.size());
    append64(smap, kMaxPage);
    append64(smap, 0);
    append64(smap, 0);
    append64(smap, name.size());
    append64(smap, 0);
    append64(smap, 4);   // Reed-Solomon coded pages
    append64(smap, pageCount);
    smap.insert(smap.end(), name.begin(), name.end());
    smap.insert(smap.end(), pageList.begin(), pageList.end());
  }
  const int64_t sectionMapId = addPage(systemPage(smap));

  // The page map lists itself; stored, its size follows from the number of entries.
  const uint64_t pageMapOffset = out.size() - kPagesBase;
  const int64_t pageMapId = int64_t(pages.size() + 1);
  std::vector<uint8_t> pmap;
  const size_t pmapSize = 16 * (pages.size() + 1);
  // The coded size depends on the length alone, so a page of zeros of the same length gives it
  // before the entries exist.
  const uint64_t pageMapPageSize = (systemPage(std::vector<uint8_t>(pmapSize)).size() + 7) & ~size_t(7);
  for (const auto& p : pages) {
    append64(pmap, p.size);
    append64(pmap, uint64_t(p.id));
  }
  append64(pmap, pageMapPageSize);
  append64(pmap, uint64_t(pageMapId));
  addPage(systemPage(pmap));
  if (pages.back().size != pageMapPageSize) throw DwgError("page map: size differs from its entry");

  put64(fh, 0x08, out.size());
  put64(fh, 0x18, 1);
  put64(fh, 0x38, pageMapOffset);
  put64(fh, 0x40, uint64_t(pageMapId));
  put64(fh, 0x50, pmap.size());
  put64(fh, 0x58, pmap.size());
  put64(fh, 0x60, pages.size());
  put64(fh, 0x68, uint64_t(pageMapId));
  put64(fh, 0xA0, set.list.size() + 1);
  put64(fh, 0xB0, smap.size());
  put64(fh, 0xC0, uint64_t(sectionMapId));
  put64(fh, 0xC8, smap.size());
  put64(fh, 0xD8, 1);
  std::vector<uint8_t> head(coded.begin(), coded.begin() + 0x20);
  // The header is written uncompressed, which the negative length says.
  put32(head, 0x18, static_cast<uint32_t>(-int32_t(fh.size())));
  head.insert(head.end(), fh.begin(), fh.end());
  // Filled up to exactly three code words. Coded they take 765 bytes from 0x80, which stays below
  // the first page at 0x480.
  head.resize(3 * 239, 0);
  std::vector<uint8_t> headWords = reedSolomonEncode(std::move(head), 239, dwg::kRsSystemPoly);
  std::memcpy(out.data() + 0x80, headWords.data(), headWords.size());
  d.file = std::move(out);
  return d;
}

}  // namespace

std::vector<uint8_t> compress2004(const uint8_t* data, size_t size) {
  if (size < 4) throw DwgError("2004 compressor: fewer than four bytes");
  // Match lengths have no upper bound, since the long form can carry any count. The window ends at
  // 0x7FFF, the farthest distance that match2004 can encode.
  const std::vector<Token> tokens = tokenize(data, size, LzLimits{4, 0x7FFF, size_t(-1), 0x4000, 4});
  std::vector<uint8_t> out;
  literalLength2004(out, tokens[0].literals);
  out.insert(out.end(), data, data + tokens[0].literals);
  for (size_t t = 0; t + 1 < tokens.size(); ++t) {
    const Token& next = tokens[t + 1];
    // Up to three literals are counted inside the match code. For a longer run that count is 0 and
    // the run brings its own length.
    match2004(out, tokens[t].length, tokens[t].distance, next.literals <= 3 ? unsigned(next.literals) : 0);
    if (next.literals >= 4) literalLength2004(out, next.literals);
    out.insert(out.end(), data + next.literalStart, data + next.literalStart + next.literals);
  }
  // Ends the stream.
  out.push_back(0x11);
  return out;
}

std::vector<uint8_t> compress2007(const uint8_t* data, size_t size) {
  if (size < 8) throw DwgError("2007 compressor: fewer than eight bytes");
  // No length restriction by distance here, so the far limit is set out of reach.
  const std::vector<Token> tokens = tokenize(data, size, LzLimits{8, 0xFFFF, 0xFF, size_t(-1), 0});
  std::vector<uint8_t> out;
  literalLength2007(out, tokens[0].literals);
  literals2007(out, data, tokens[0].literals);
  for (size_t t = 0; t + 1 < tokens.size(); ++t) {
    const Token& next = tokens[t + 1];
    match2007(out, tokens[t].length, tokens[t].distance, next.literals <= 7 ? unsigned(next.literals) : 0);
    if (next.literals >= 8) literalLength2007(out, next.literals);
    literals2007(out, data + next.literalStart, next.literals);
  }
  // No end mark is written; the page list carries the compressed length.
  return out;
}

Drawing multiply(const uint8_t* data, size_t size, size_t objects) {
  const dwg::DwgFile f = dwg::DwgFile::fromBuffer(data, size);
  if (f.passwordProtected()) throw DwgError("password-protected drawings are not multiplied");
  // The order matters: everything up to R2000 has the flat layout, R2007 has one of its own, and
  // the versions left over, before and after it, share the 2004 pages.
  if (f.version() <= Version::R2000) return writeR15(data, size, f, objects);
  if (f.version() == Version::R2007) return write2007(data, size, f, objects);
  return write2004(data, size, f, objects);
}

}  // namespace benchdwg
