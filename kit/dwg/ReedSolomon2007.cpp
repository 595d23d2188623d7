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
// code. The remainder fits 32 bits (coefficient i in byte i), and each byte shifted in costs one lookup:
// reduce[t] adds t * (g(x) - x^4), which stands for the coefficient t that reached x^4.
struct DataRemainder {
    std::array<uint32_t, 256> reduce{};
    explicit DataRemainder(const Field& f) {
        auto mul = [&](uint8_t a, uint8_t b) -> uint8_t { return a && b ? f.exp[size_t(f.log[a] + f.log[b])] : 0; };
        uint8_t g[5] = {1, 0, 0, 0, 0};   // g[i]: coefficient of x^i
        for (size_t r = 1; r <= 4; ++r) {
            for (size_t i = r; i > 0; --i) g[i] = static_cast<uint8_t>(g[i - 1] ^ mul(g[i], f.exp[r]));
            g[0] = mul(g[0], f.exp[r]);
        }
        for (unsigned t = 0; t < 256; ++t)
            for (size_t i = 0; i < 4; ++i) reduce[t] |= uint32_t(mul(static_cast<uint8_t>(t), g[i])) << (8 * i);
    }
    uint32_t step(uint32_t r, uint8_t c) const { return ((r << 8) | c) ^ reduce[r >> 24]; }
};

// c(x) = parity[0] + ... + parity[p-1] x^(p-1) + data[0] x^p + ...; zero at alpha^1 .. alpha^p.
bool wordIsValid(const uint8_t* word, size_t k, const Field& f) {
    const size_t parity = 255 - k;
    for (size_t r = 1; r <= parity; ++r) {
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

// Checks blockCount interleaved data-code words at once, a row of interleaved bytes at a time, from the highest
// coefficient (the last data byte) down to the first parity byte; with out set, the data bytes go there in
// word order on the way. Returns the number of words that are not code words.
size_t checkDataWords(const uint8_t* src, size_t blockCount, uint8_t* out) {
    constexpr size_t k = 251;
    const DataRemainder& rem = dataRemainder();
    std::vector<uint32_t> r(blockCount, 0);
    for (size_t j = k; j-- > 0;) {
        const uint8_t* p = src + j * blockCount;
        if (out) {
            uint8_t* o = out + j;
            for (size_t b = 0; b < blockCount; ++b) {
                r[b] = rem.step(r[b], p[b]);
                o[b * k] = p[b];
            }
        } else {
            for (size_t b = 0; b < blockCount; ++b) r[b] = rem.step(r[b], p[b]);
        }
    }
    for (size_t j = 255; j-- > k;) {
        const uint8_t* p = src + j * blockCount;
        for (size_t b = 0; b < blockCount; ++b) r[b] = rem.step(r[b], p[b]);
    }
    size_t bad = 0;
    for (uint32_t v : r) bad += v != 0;
    return bad;
}

}  // namespace

size_t reedSolomonBadWords(const uint8_t* src, size_t size, size_t blockCount, size_t k, unsigned poly) {
    if (k == 0 || k >= 255 || size / 255 < blockCount) return 0;
    if (poly == kRsDataPoly && k == 251) return checkDataWords(src, blockCount, nullptr);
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
