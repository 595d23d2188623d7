/*
 * Extracts the data bytes of Reed-Solomon coded pages and, separately, counts the code words that
 * fail their check; neither function corrects errors. A code word has 255 bytes, k of data and
 * then the parity. The check evaluates each word at powers of alpha, using lookup tables built
 * once per polynomial.
 */
#include "kit/dwg/ReedSolomon2007.h"

#include <array>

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

}  // namespace

size_t reedSolomonBadWords(const uint8_t* src, size_t size, size_t blockCount, size_t k, unsigned poly) {
    // An unusable geometry also gives 0, so that result alone does not prove that the words were
    // checked.
    if (k == 0 || k >= 255 || size / 255 < blockCount) return 0;
    const Field& f = field(poly);
    size_t bad = 0;
    uint8_t word[255];
    for (size_t b = 0; b < blockCount; ++b) {
        // Gathers one interleaved word: with 3 words, byte 2 of word 1 is src[2 * 3 + 1] = src[7].
        for (size_t j = 0; j < 255; ++j) word[j] = src[j * blockCount + b];
        if (!wordIsValid(word, k, f)) ++bad;
    }
    return bad;
}

std::vector<uint8_t> reedSolomonData(const uint8_t* src, size_t size, size_t blockCount, size_t k,
                                     bool interleaved) {
    // Bounds blockCount before the allocation. With size 1000 and k 251 up to 4 blocks pass here,
    // and the exact checks below then reject the fourth.
    if (k == 0 || k > 255 || blockCount > size / k + 1)
        throw DwgError("Reed-Solomon: bad block geometry");
    std::vector<uint8_t> out(blockCount * k);
    if (interleaved) {
        if (size / 255 < blockCount) throw DwgError("Reed-Solomon: page shorter than its code words");
        for (size_t b = 0; b < blockCount; ++b)
            for (size_t j = 0; j < k; ++j) out[b * k + j] = src[j * blockCount + b];
    } else {
        if (size < blockCount * k) throw DwgError("Reed-Solomon: page shorter than its data blocks");
        for (size_t i = 0; i < out.size(); ++i) out[i] = src[i];
    }
    return out;
}

}  // namespace dwg
