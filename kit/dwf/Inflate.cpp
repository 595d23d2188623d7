/*
 * Decodes DEFLATE data onto the end of a caller's vector and computes Adler-32 and CRC-32 sums.
 * The wrapped form checks its header, passes the body to the raw decoder, then checks the trailer
 * against the bytes just appended. One Inflater walks the blocks; every block kind draws on the
 * same 64-bit buffer, which refill() tops up and take() and decode() drain. Past the end of input
 * refill() supplies counted zero bytes, so reads need no end test of their own and checkOverrun()
 * tells afterwards whether any padding was consumed.
 */
#include "kit/dwf/Inflate.h"
#include "kit/OdError.h"
#include <array>
#include <cstring>

namespace {

[[noreturn]] void damaged(const char* what) { throw OdError(eInvalidInput, std::string("deflate data: ") + what); }

// A canonical Huffman code as one lookup table indexed by the next `bits` input bits (least significant
// first); an entry holds symbol << 8 | code length, zero where no code of the set starts with those bits.
struct HuffmanTable {
  std::vector<uint32_t> table;
  int bits = 0;

  // Codes are numbered by length and then by symbol, so the lengths alone define them. Lengths {1,
  // 2, 2} give the codes 0, 10 and 11: bits is 2, symbol 0 fills entries 0 and 2, symbol 1 entry 1
  // and symbol 2 entry 3.
  void build(const uint8_t* lengths, int n) {
    int count[16] = {};
    for (int i = 0; i < n; ++i) {
      if (lengths[i] > 15) damaged("code length over 15");
      ++count[lengths[i]];
    }
    // Length zero means an unused symbol, which must not shift the first code.
    count[0] = 0;
    int left = 1;
    bits = 0;
    // left is the number of codes still free at this length. A positive rest is accepted; its
    // table slots stay zero and decode() rejects them.
    for (int len = 1; len <= 15; ++len) {
      left <<= 1;
      left -= count[len];
      if (left < 0) damaged("over-subscribed code");
      if (count[len]) bits = len;
    }
    table.assign(bits ? size_t(1) << bits : 0, 0);
    if (!bits) return;
    int next[16] = {};
    for (int len = 1, code = 0; len <= 15; ++len) {
      code = (code + count[len - 1]) << 1;
      next[len] = code;
    }
    for (int sym = 0; sym < n; ++sym) {
      int len = lengths[sym];
      if (!len) continue;
      uint32_t code = uint32_t(next[len]++);
      uint32_t rev = 0;
      // The stream sends a code from its top bit, but the buffer is read from its low bit, so the
      // index is the reversed code.
      for (int b = 0; b < len; ++b) rev |= ((code >> b) & 1u) << (len - 1 - b);
      uint32_t entry = uint32_t(sym) << 8 | uint32_t(len);
      for (uint32_t i = rev; i < table.size(); i += 1u << len) table[i] = entry;
    }
  }
};

// Indexed by symbol - 257: symbol 266 is index 9, base 13 with one extra bit, so length 13 or 14.
const uint16_t kLengthBase[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31,
                                  35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint16_t kDistBase[30] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193,
                                257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
const uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Thirty 5-bit distance codes leave two of the 32 slots empty, which decode() refuses. Literal
// symbols 286 and 287 do get codes and are refused in codes().
struct FixedTables {
  HuffmanTable lit, dist;
  FixedTables() {
    uint8_t l[288];
    for (int i = 0; i < 288; ++i) l[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    lit.build(l, 288);
    uint8_t d[30];
    std::memset(d, 5, sizeof d);
    dist.build(d, 30);
  }
};

class Inflater {
public:
  Inflater(const uint8_t* data, size_t size, size_t maxOutput, std::vector<uint8_t>& out)
      : m_begin(data), m_p(data), m_end(data + size), m_max(maxOutput), m_out(out), m_start(out.size()) {}

  size_t run() {
    bool last = false;
    while (!last) {
      refill();
      last = take(1) != 0;
      int type = int(take(2));
      if (type == 0) stored();
      else if (type == 1) {
        static const FixedTables fixed;
        codes(fixed.lit, fixed.dist);
      } else if (type == 2) {
        dynamic();
      } else {
        damaged("reserved block type");
      }
    }
    // Whole bytes still buffered were not part of the stream.
    size_t buffered = size_t(m_cnt / 8);
    // Fewer whole bytes left than were padded means padding was used as data. Otherwise the real
    // bytes read ahead are given back, so the result counts only what the stream took.
    if (buffered < m_pad) damaged("truncated");
    return size_t(m_p - m_begin) - (buffered - m_pad);
  }

private:
  // Leaves at least 57 bits in the buffer; stopping above 56 keeps the shift below 64.
  void refill() {
    while (m_cnt <= 56) {
      uint64_t b;
      if (m_p < m_end) b = *m_p++;
      else { b = 0; ++m_pad; }
      m_buf |= b << m_cnt;
      m_cnt += 8;
    }
  }
  // Bits of zero padding past the end were consumed: the stream is cut short.
  void checkOverrun() const {
    // Padding lies above the real bits, so it has been touched once fewer bits remain than were
    // padded.
    if (m_pad && uint64_t(m_pad) * 8 > uint64_t(m_cnt)) damaged("truncated");
  }
  uint32_t take(int n) {
    uint32_t v = uint32_t(m_buf & ((uint64_t(1) << n) - 1));
    m_buf >>= n;
    m_cnt -= n;
    return v;
  }
  // Looks at h.bits bits but drops only the length of the code found.
  int decode(const HuffmanTable& h) {
    if (!h.bits) damaged("symbol of an empty code");
    uint32_t e = h.table[size_t(m_buf & ((uint64_t(1) << h.bits) - 1))];
    int len = int(e & 0xFF);
    if (!len) damaged("invalid code");
    m_buf >>= len;
    m_cnt -= len;
    return int(e >> 8);
  }
  // The limit covers only this call's output. The second test catches the case where the
  // subtraction in the first would wrap.
  void room(size_t n) {
    if (n > m_max - (m_out.size() - m_start) || m_out.size() - m_start > m_max)
      throw OdError(eOutOfMemory, "deflate data: output over the allowed size");
  }

  // Stored data starts on a byte boundary: the rest of the current byte is dropped and m_p steps
  // back over bytes read ahead, so the block is copied straight from the input.
  void stored() {
    m_buf >>= (m_cnt & 7);
    m_cnt -= (m_cnt & 7);
    size_t buffered = size_t(m_cnt / 8);
    if (buffered < m_pad) damaged("truncated");
    m_p -= buffered - m_pad;
    m_buf = 0;
    m_cnt = 0;
    m_pad = 0;
    if (m_end - m_p < 4) damaged("truncated stored block");
    unsigned len = unsigned(m_p[0]) | unsigned(m_p[1]) << 8;
    unsigned nlen = unsigned(m_p[2]) | unsigned(m_p[3]) << 8;
    m_p += 4;
    if ((len ^ 0xFFFFu) != nlen) damaged("stored block length check");
    if (size_t(m_end - m_p) < len) damaged("truncated stored block");
    room(len);
    m_out.insert(m_out.end(), m_p, m_p + len);
    m_p += len;
  }

  void dynamic() {
    int nlit = int(take(5)) + 257;
    int ndist = int(take(5)) + 1;
    int nclen = int(take(4)) + 4;
    if (nlit > 286 || ndist > 30) damaged("too many codes");
    uint8_t clen[19] = {};
    // Up to 19 lengths of 3 bits follow, 57 bits, exactly what one refill guarantees.
    refill();
    for (int i = 0; i < nclen; ++i) clen[kCodeLengthOrder[i]] = uint8_t(take(3));
    checkOverrun();
    HuffmanTable cl;
    cl.build(clen, 19);
    // Both sets of lengths form one run, since a repeat may cross from the literals into the
    // distances.
    uint8_t lengths[286 + 30] = {};
    int n = 0;
    while (n < nlit + ndist) {
      refill();
      int sym = decode(cl);
      int repeat = 0;
      uint8_t value = 0;
      if (sym < 16) { lengths[n++] = uint8_t(sym); checkOverrun(); continue; }
      if (sym == 16) {
        if (n == 0) damaged("repeat without a previous length");
        value = lengths[n - 1];
        repeat = 3 + int(take(2));
      } else if (sym == 17) {
        repeat = 3 + int(take(3));
      } else {
        repeat = 11 + int(take(7));
      }
      checkOverrun();
      if (n + repeat > nlit + ndist) damaged("code lengths overflow");
      while (repeat--) lengths[n++] = value;
    }
    if (!lengths[256]) damaged("no end-of-block code");
    HuffmanTable lit, dist;
    lit.build(lengths, nlit);
    dist.build(lengths + nlit, ndist);
    codes(lit, dist);
  }

  void codes(const HuffmanTable& lit, const HuffmanTable& dist) {
    for (;;) {
      // The longest match takes 15 + 5 + 15 + 13 = 48 bits, so one check per symbol is enough.
      if (m_cnt < 48) refill();
      int sym = decode(lit);
      if (sym < 256) {
        checkOverrun();
        if (m_out.size() - m_start >= m_max) room(1);
        m_out.push_back(uint8_t(sym));
        continue;
      }
      if (sym == 256) { checkOverrun(); return; }
      sym -= 257;
      if (sym >= 29) damaged("invalid length code");
      size_t len = kLengthBase[sym] + take(kLengthExtra[sym]);
      int dsym = decode(dist);
      if (dsym >= 30) damaged("invalid distance code");
      size_t d = kDistBase[dsym] + take(kDistExtra[dsym]);
      checkOverrun();
      size_t produced = m_out.size() - m_start;
      // Bytes that were in the vector before this call cannot be referenced.
      if (d > produced) damaged("distance before the start");
      room(len);
      size_t from = m_out.size() - d;
      if (d >= len) {
        m_out.resize(m_out.size() + len);
        std::memcpy(m_out.data() + from + d, m_out.data() + from, len);
      } else {
        // The source overlaps the bytes being written, so the copy must go one by one: distance 1
        // and length 5 repeat the last byte five times.
        for (size_t i = 0; i < len; ++i) m_out.push_back(m_out[from + i]);
      }
    }
  }

  const uint8_t* m_begin;
  const uint8_t* m_p;
  const uint8_t* m_end;
  uint64_t m_buf = 0;
  int m_cnt = 0;
  size_t m_pad = 0;  // zero bytes fed past the end
  size_t m_max;
  std::vector<uint8_t>& m_out;
  size_t m_start;
};

}  // namespace

size_t odInflateRaw(const uint8_t* data, size_t size, size_t maxOutput, std::vector<uint8_t>& out) {
  if (!data && size) throw OdError(eInvalidInput, "deflate data: none");
  Inflater inf(data, size, maxOutput, out);
  return inf.run();
}

size_t odInflateZlib(const uint8_t* data, size_t size, size_t maxOutput, std::vector<uint8_t>& out) {
  if (!data || size < 2) damaged("truncated header");
  unsigned cmf = data[0], flg = data[1];
  if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7) damaged("not a deflate stream");
  // The two bytes read as one number must divide by 31: 0x78 0x9C is 30876 = 31 * 996.
  if (((cmf << 8) | flg) % 31 != 0) damaged("header check");
  if (flg & 0x20) damaged("preset dictionary");
  size_t before = out.size();
  size_t used = 2 + odInflateRaw(data + 2, size - 2, maxOutput, out);
  if (size - used < 4) damaged("truncated checksum");
  uint32_t expect = uint32_t(data[used]) << 24 | uint32_t(data[used + 1]) << 16 | uint32_t(data[used + 2]) << 8 | data[used + 3];
  if (odAdler32(out.data() + before, out.size() - before) != expect) damaged("checksum mismatch");
  return used + 4;
}

uint32_t odAdler32(const uint8_t* data, size_t size, uint32_t adler) {
  uint32_t a = adler & 0xFFFF, b = adler >> 16;
  while (size) {
    // 5552 bytes is the longest run for which the sums fit 32 bits before the modulo.
    size_t n = size < 5552 ? size : 5552;
    size -= n;
    while (n--) { a += *data++; b += a; }
    a %= 65521;
    b %= 65521;
  }
  return b << 16 | a;
}

// Inverting on entry and exit lets a result be passed back as crc to continue over the next piece
// of data.
uint32_t odCrc32(const uint8_t* data, size_t size, uint32_t crc) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}
