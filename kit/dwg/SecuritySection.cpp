/*
 * Reads the security section from front to back through a bounds-checked cursor and returns it as
 * a SecurityInfo. The order of the reads is the layout of the data, so none may be moved or left
 * out. A read past the end throws DwgError instead of giving a partial result.
 */
#include "kit/dwg/SecuritySection.h"

#include "kit/dwg/DwgError.h"

namespace dwg {

const uint8_t kSecurityTestPlain[16] = {'S', 'a', 'm', 'i', 'r', 'B', 'a', 'j',
                                        'a', 'j', 'S', 'a', 'm', 'i', 'r', 'B'};

namespace {

class Cursor {
public:
    Cursor(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    uint32_t u32() {
        need(4);
        uint32_t v = uint32_t(p_[pos_]) | (uint32_t(p_[pos_ + 1]) << 8) | (uint32_t(p_[pos_ + 2]) << 16) |
                     (uint32_t(p_[pos_ + 3]) << 24);
        pos_ += 4;
        return v;
    }
    const uint8_t* bytes(size_t n) {
        need(n);
        const uint8_t* b = p_ + pos_;
        pos_ += n;
        return b;
    }

private:
    void need(size_t n) const {
        // pos_ never exceeds n_, so this subtraction cannot wrap, whereas pos_ + n could for a
        // huge length.
        if (n > n_ - pos_) throw DwgError("security section: data ends early");
    }
    const uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
};

}  // namespace

SecurityInfo parseSecuritySection(const uint8_t* data, size_t size) {
    if (!data) throw DwgError("security section: missing");
    Cursor c(data, size);
    SecurityInfo s;
    c.u32();
    c.u32();
    if (c.u32() != 0xABCDABCD) throw DwgError("security section: no marker");
    s.providerId = c.u32();
    uint32_t nameLength = c.u32();
    const uint8_t* name = c.bytes(nameLength);
    // The cursor hands out pointers into the caller's buffer, so the name is copied here.
    s.providerName.assign(reinterpret_cast<const char*>(name), nameLength);
    while (!s.providerName.empty() && s.providerName.back() == '\0') s.providerName.pop_back();
    s.algorithmId = c.u32();
    s.keyLength = c.u32();
    uint32_t testSize = c.u32();
    const uint8_t* test = c.bytes(testSize);
    s.testSequence.assign(test, test + testSize);
    return s;
}

}  // namespace dwg
