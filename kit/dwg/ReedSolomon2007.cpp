#include "kit/dwg/ReedSolomon2007.h"

#include <array>
#include <vector>

#include "kit/dwg/DwgError.h"

namespace dwg {
namespace {

constexpr size_t kMaxParity = 16;   // (255, 239) system pages; data pages have 4

struct Field {
    std::array<uint8_t, 512> exp{};
    std::array<int, 256> log{};
    // times[r][x] = x * alpha^r, for the syndromes.
    std::array<std::array<uint8_t, 256>, kMaxParity + 1> times{};
    // exp runs past 255 entries so that two logs can be added without a modulo: the largest sum is
    // 254 + 254 = 508. log[0] has no meaning, so zero is handled apart, and times[r][0] stays 0
    // from the initialiser.
    explicit Field(unsigned poly) {
        unsigned x = 1;
        for (int i = 0; i < 255; ++i) {
            exp[i] = static_cast<uint8_t>(x);
            log[x] = i;
            x <<= 1;
            if (x & 0x100) x ^= poly;
        }
        for (int i = 255; i < 512; ++i) exp[i] = exp[i - 255];
        for (size_t r = 0; r <= kMaxParity; ++r)
            for (unsigned v = 1; v < 256; ++v) times[r][v] = exp[size_t(log[v]) + r];
    }
};

const Field& field(unsigned poly) {
    static const Field data(kRsDataPoly), system(kRsSystemPoly);
    return poly == kRsSystemPoly ? system : data;
}

// A word is valid when its polynomial is a multiple of g(x) = (x - alpha^1) ... (x - alpha^4) of the data
// code. The remainder fits 32 bits (coefficient i in byte i); shifting in a byte c takes r to
// ((r << 8) | c) + (r >> 24) * (g(x) - x^4). That map is linear over the bits, so four bytes go in at once:
// the word they make (the first of them highest) plus, for each byte of r, the table of what four shifts
// make of it alone (ahead[i][t]: byte i of r set to t).
struct DataRemainder {
    std::array<uint32_t, 256> reduce{};   // reduce[t] = t * (g(x) - x^4)
    std::array<std::array<uint32_t, 256>, 4> ahead{};
    explicit DataRemainder(const Field& f) {
        auto mul = [&](uint8_t a, uint8_t b) -> uint8_t { return a && b ? f.exp[size_t(f.log[a] + f.log[b])] : 0; };
        uint8_t g[5] = {1, 0, 0, 0, 0};   // g[i]: coefficient of x^i
        for (size_t r = 1; r <= 4; ++r) {
            for (size_t i = r; i > 0; --i) g[i] = static_cast<uint8_t>(g[i - 1] ^ mul(g[i], f.exp[r]));
            g[0] = mul(g[0], f.exp[r]);
        }
        for (unsigned t = 0; t < 256; ++t)
            for (size_t i = 0; i < 4; ++i) reduce[t] |= uint32_t(mul(static_cast<uint8_t>(t), g[i])) << (8 * i);
        for (size_t i = 0; i < 4; ++i)
            for (unsigned t = 0; t < 256; ++t) {
                uint32_t r = uint32_t(t) << (8 * i);
                for (int n = 0; n < 4; ++n) r = step(r, 0);
                ahead[i][t] = r;
            }
    }
    uint32_t step(uint32_t r, uint8_t c) const { return ((r << 8) | c) ^ reduce[r >> 24]; }
    // Shifts in c0, c1, c2, c3 (in that order), packed as c0 << 24 | c1 << 16 | c2 << 8 | c3.
    uint32_t step4(uint32_t r, uint32_t c) const {
        return c ^ ahead[3][r >> 24] ^ ahead[2][(r >> 16) & 0xFF] ^ ahead[1][(r >> 8) & 0xFF] ^ ahead[0][r & 0xFF];
    }
};

// c(x) = parity[0] + ... + parity[p-1] x^(p-1) + data[0] x^p + ...; zero at alpha^1 .. alpha^p.
bool wordIsValid(const uint8_t* word, size_t k, const Field& f) {
    const size_t parity = 255 - k;
    for (size_t r = 1; r <= parity; ++r) {
        // The times tables end at r = 16, so higher powers, needed when k is below 239, multiply
        // through the logs instead.
        if (r > kMaxParity) {
            unsigned s = 0;
            for (size_t j = 255; j-- > 0;) {
                uint8_t c = j >= parity ? word[j - parity] : word[k + j];
                if (s) s = f.exp[size_t(f.log[s]) + r % 255];
                s ^= c;
            }
            if (s) return false;
            continue;
        }
        // Horner from the highest coefficient (the last data byte) down to parity[0].
        const auto& mul = f.times[r];
        uint8_t s = 0;
        for (size_t j = k; j-- > 0;) s = static_cast<uint8_t>(mul[s] ^ word[j]);
        for (size_t j = parity; j-- > 0;) s = static_cast<uint8_t>(mul[s] ^ word[k + j]);
        if (s) return false;
    }
    return true;
}

const DataRemainder& dataRemainder() {
    static const DataRemainder r(field(kRsDataPoly));
    return r;
}

// The same for the system code's sixteen parity bytes: a remainder of sixteen coefficients in two halves (byte i
// of lo is coefficient i, of hi coefficient 8 + i), a byte shifted in with one lookup of t * (g(x) - x^16).
struct SystemRemainder {
    struct Half2 { uint64_t lo = 0, hi = 0; };
    std::array<Half2, 256> reduce{};
    explicit SystemRemainder(const Field& f) {
        auto mul = [&](uint8_t a, uint8_t b) -> uint8_t { return a && b ? f.exp[size_t(f.log[a] + f.log[b])] : 0; };
        uint8_t g[17] = {1};   // g[i]: coefficient of x^i
        for (size_t r = 1; r <= 16; ++r) {
            for (size_t i = r; i > 0; --i) g[i] = static_cast<uint8_t>(g[i - 1] ^ mul(g[i], f.exp[r]));
            g[0] = mul(g[0], f.exp[r]);
        }
        for (unsigned t = 0; t < 256; ++t)
            for (size_t i = 0; i < 16; ++i) {
                const uint64_t c = mul(static_cast<uint8_t>(t), g[i]);
                (i < 8 ? reduce[t].lo : reduce[t].hi) |= c << (8 * (i % 8));
            }
    }
    void step(Half2& r, uint8_t c) const {
        const Half2& d = reduce[r.hi >> 56];
        r.hi = ((r.hi << 8) | (r.lo >> 56)) ^ d.hi;
        r.lo = ((r.lo << 8) | c) ^ d.lo;
    }
};

const SystemRemainder& systemRemainder() {
    static const SystemRemainder r(field(kRsSystemPoly));
    return r;
}

// Interleaved system-code words, one at a time: data bytes from the last down, then the parity bytes.
size_t countBadSystemWords(const uint8_t* src, size_t blockCount) {
    constexpr size_t k = 239;
    const SystemRemainder& rem = systemRemainder();
    size_t bad = 0;
    for (size_t b = 0; b < blockCount; ++b) {
        SystemRemainder::Half2 r;
        for (size_t j = k; j-- > 0;) rem.step(r, src[j * blockCount + b]);
        for (size_t j = 255; j-- > k;) rem.step(r, src[j * blockCount + b]);
        bad += (r.lo | r.hi) != 0;
    }
    return bad;
}

// Shifts rows top, top - 1, top - 2 and top - 3 of the interleaved words into their remainders; with out set, the
// four data bytes of each word go there (bytes top - 3 .. top of its data, the word of four in little-endian
// order).
template <bool Copy>
void shiftInFourRows(const DataRemainder& rem, const uint8_t* src, size_t blockCount, size_t top, uint32_t* r,
                     uint8_t* out) {
    constexpr size_t k = 251;
    const uint8_t* p0 = src + top * blockCount;
    const uint8_t* p1 = p0 - blockCount;
    const uint8_t* p2 = p1 - blockCount;
    const uint8_t* p3 = p2 - blockCount;
    for (size_t b = 0; b < blockCount; ++b) {
        const uint32_t c = uint32_t(p0[b]) << 24 | uint32_t(p1[b]) << 16 | uint32_t(p2[b]) << 8 | p3[b];
        r[b] = rem.step4(r[b], c);
        if (Copy) {
            uint8_t* o = out + b * k + top - 3;
            o[0] = uint8_t(c);
            o[1] = uint8_t(c >> 8);
            o[2] = uint8_t(c >> 16);
            o[3] = uint8_t(c >> 24);
        }
    }
}

// Checks blockCount interleaved data-code words at once, rows of interleaved bytes at a time, from the highest
// coefficient (the last data byte) down to the first parity byte; with out set, the data bytes go there in
// word order on the way. Returns the number of words that are not code words.
size_t checkDataWords(const uint8_t* src, size_t blockCount, uint8_t* out) {
    constexpr size_t k = 251;   // 3 rows, then 62 of four; the four parity rows after them
    const DataRemainder& rem = dataRemainder();
    std::vector<uint32_t> r(blockCount, 0);
    for (size_t j = k; j-- > k - 3;) {
        const uint8_t* p = src + j * blockCount;
        for (size_t b = 0; b < blockCount; ++b) {
            r[b] = rem.step(r[b], p[b]);
            if (out) out[b * k + j] = p[b];
        }
    }
    for (size_t top = k - 4;; top -= 4) {
        if (out) shiftInFourRows<true>(rem, src, blockCount, top, r.data(), out);
        else shiftInFourRows<false>(rem, src, blockCount, top, r.data(), nullptr);
        if (top == 3) break;
    }
    shiftInFourRows<false>(rem, src, blockCount, 254, r.data(), nullptr);
    size_t bad = 0;
    for (uint32_t v : r) bad += v != 0;
    return bad;
}

}  // namespace

size_t reedSolomonBadWords(const uint8_t* src, size_t size, size_t blockCount, size_t k, unsigned poly) {
    if (k == 0 || k >= 255 || size / 255 < blockCount) return 0;
    if (poly == kRsDataPoly && k == 251) return checkDataWords(src, blockCount, nullptr);
    if (poly == kRsSystemPoly && k == 239) return countBadSystemWords(src, blockCount);
    const Field& f = field(poly);
    size_t bad = 0;
    uint8_t word[255];
    for (size_t b = 0; b < blockCount; ++b) {
        for (size_t j = 0; j < 255; ++j) word[j] = src[j * blockCount + b];
        if (!wordIsValid(word, k, f)) ++bad;
    }
    return bad;
}

std::vector<uint8_t> reedSolomonData(const uint8_t* src, size_t size, size_t blockCount, size_t k,
                                     bool interleaved) {
    if (k == 0 || k > 255 || blockCount > size / k + 1)
        throw DwgError("Reed-Solomon: bad block geometry");
    std::vector<uint8_t> out(blockCount * k);
    if (interleaved) {
        if (size / 255 < blockCount) throw DwgError("Reed-Solomon: page shorter than its code words");
        for (size_t j = 0; j < k; ++j) {   // rows in order: the reads run through the source
            const uint8_t* row = src + j * blockCount;
            for (size_t b = 0; b < blockCount; ++b) out[b * k + j] = row[b];
        }
    } else {
        if (size < blockCount * k) throw DwgError("Reed-Solomon: page shorter than its data blocks");
        for (size_t i = 0; i < out.size(); ++i) out[i] = src[i];
    }
    return out;
}

std::vector<uint8_t> reedSolomonDataChecked(const uint8_t* src, size_t size, size_t blockCount, size_t& badWords) {
    // The refusals of reedSolomonData, in its order.
    if (blockCount > size / 251 + 1) throw DwgError("Reed-Solomon: bad block geometry");
    if (size / 255 < blockCount) throw DwgError("Reed-Solomon: page shorter than its code words");
    std::vector<uint8_t> out(blockCount * 251);
    badWords = checkDataWords(src, blockCount, out.data());
    return out;
}

}  // namespace dwg
