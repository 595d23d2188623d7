// The drawing cipher: MD5 and RC4 against published vectors, the password-to-key derivation against
// values computed independently, and the service dictionary the cipher is registered in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/Md5.h"
#include "kit/OdPortableCrypt.h"
#include "kit/OdServiceDictionary.h"
#include "kit/Rc4.h"

namespace {

// Two lower-case digits per byte, high half first, to match the spelling of the expected strings.
// A length of 0 gives an empty string.
std::string hex(const uint8_t* p, size_t n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

TEST(Md5, PublishedVectors) {
    struct Case { std::string text, digest; } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        // 80 bytes: the length spills into a second block.
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        auto d = OdMd5::of(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size());
        EXPECT_EQ(hex(d.data(), d.size()), c.digest) << '"' << c.text << '"';
    }
}

TEST(Md5, PiecewiseUpdatesEqualOneShot) {
    std::vector<uint8_t> data(1000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
    auto whole = OdMd5::of(data.data(), data.size());
    // The steps surround the 64-byte MD5 block: far below it, one byte short, exact, one byte
    // over, and several blocks in one call with a remainder.
    for (size_t step : {1u, 13u, 63u, 64u, 65u, 500u}) {
        OdMd5 h;
        // The last piece is usually shorter: with step 13, 76 pieces cover 988 bytes and the final
        // call gets 12. Without the minimum it would read past the vector.
        for (size_t at = 0; at < data.size(); at += step) h.update(data.data() + at, std::min(step, data.size() - at));
        EXPECT_EQ(h.finish(), whole) << "step " << step;
    }
}

TEST(Rc4, PublishedVectors) {
    struct Case { std::string key, plain, cipher; } cases[] = {
        {"Key", "Plaintext", "bbf316e8d940af0ad3"},
        {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
        {std::string("\x01\x02\x03\x04\x05"), std::string(16, '\0'), "b2396305f03dc027ccc3524a0a1118a8"},
    };
    // The sizes come from std::string, not from a terminator, so the plaintext of sixteen NUL
    // bytes keeps its full length.
    for (const auto& c : cases) {
        std::vector<uint8_t> data(c.plain.begin(), c.plain.end());
        // A new cipher for each row starts the key stream at its first byte. The data is changed
        // in place.
        OdRc4(reinterpret_cast<const uint8_t*>(c.key.data()), c.key.size()).apply(data.data(), data.size());
        EXPECT_EQ(hex(data.data(), data.size()), c.cipher) << c.key;
    }
}

// Key streams of 16 bytes for passwords hashed as UTF-16LE with MD5 (computed by another tool).
TEST(PortableCrypt, DerivesTheKeyFromThePasswordBytes) {
    // The same password at 40 and 128 bits has unrelated streams, so the length must enter the
    // derivation. The last password is a surrogate pair in UTF-16, D83D DE00, and so hashes as the
    // four bytes 3D D8 00 DE.
    struct Case { OdString password; uint32_t bits; std::string stream; } cases[] = {
        {L"Quillon", 40, "a7f12c562bfd8aefd80f2fdc816e564e"},
        {L"Quillon", 128, "5c50d46bb433fbf4ed7baa78049e34d5"},
        {L"p\u00e4ss", 56, "1445fd588683223113674714c63abf4e"},
        {OdString::fromUtf8("\xF0\x9F\x98\x80"), 40, "1240507a45337b1a644c2ce6bf1a5562"},   // outside the BMP
    };
    for (const auto& c : cases) {
        OdPortableCrypt crypt;
        ASSERT_TRUE(crypt.initialize(c.password, c.bits));
        // RC4 combines data with the key stream by XOR, so encrypting zeros yields the stream
        // itself.
        std::vector<uint8_t> zeros(16, 0);
        ASSERT_TRUE(crypt.encryptData(zeros.data(), zeros.size()));
        EXPECT_EQ(hex(zeros.data(), zeros.size()), c.stream) << c.password.toUtf8() << " " << c.bits;
    }
}

TEST(PortableCrypt, EveryCallStartsFromTheKeyAndBadUseFails) {
    OdPortableCrypt crypt;
    uint8_t buf[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(crypt.decryptData(buf, sizeof buf)) << "not keyed";
    // 0 and 32 lie below the accepted 40, 136 lies above the accepted 128, and 44 is not a whole
    // number of bytes.
    for (uint32_t bits : {0u, 32u, 44u, 136u}) EXPECT_FALSE(crypt.initialize(L"x", bits)) << bits;
    ASSERT_TRUE(crypt.initialize(L"x", 40));
    uint8_t a[8] = {}, b[8] = {};
    // Both buffers start as zeros. They can only come out equal if the second call restarts the
    // key stream instead of continuing it, and the decryption below relies on the same restart.
    crypt.encryptData(a, sizeof a);
    crypt.encryptData(b, sizeof b);
    EXPECT_EQ(hex(a, 8), hex(b, 8));
    crypt.decryptData(a, sizeof a);
    EXPECT_EQ(hex(a, 8), "0000000000000000");
    // With a key set, an empty buffer succeeds even when its pointer is null.
    EXPECT_TRUE(crypt.decryptData(nullptr, 0));
    // A fresh cipher from the prototype carries no key.
    OdCryptPtr fresh = crypt.createCipher();
    EXPECT_FALSE(fresh->decryptData(buf, sizeof buf));
}

TEST(ServiceDictionary, RegistersReplacesAndRemovesByName) {
    OdRxServiceDictionary d;
    auto first = odMake<OdPortableCrypt>(), second = odMake<OdPortableCrypt>();
    // putAt returns the object it displaces, or null when the name was free. The second putAt
    // therefore hands back the first object, and remove follows the same pattern.
    EXPECT_TRUE(d.putAt(L"OdCrypt", first).isNull());
    EXPECT_EQ(d.getAt(L"OdCrypt").get(), first.get());
    EXPECT_EQ(d.putAt(L"OdCrypt", second).get(), first.get());
    EXPECT_FALSE(d.has(L"odcrypt")) << "names are exact";
    EXPECT_EQ(d.remove(L"OdCrypt").get(), second.get());
    EXPECT_TRUE(d.remove(L"OdCrypt").isNull());
    EXPECT_FALSE(d.has(L"OdCrypt"));
}

TEST(ServiceDictionary, CryptServiceFallsBackToThePortableCipher) {
    // The dictionary is shared by the whole process, so this test needs the name to be free when
    // it starts.
    ASSERT_FALSE(odrxServiceDictionary().has(kOdCryptServiceName));
    EXPECT_STREQ(odCryptService()->isA(), "OdPortableCrypt");
    // Something registered under the name that is no cipher is passed over.
    odrxServiceDictionary().putAt(kOdCryptServiceName, odMake<OdRxObject>());
    EXPECT_STREQ(odCryptService()->isA(), "OdPortableCrypt");
    auto mine = odMake<OdPortableCrypt>();
    odrxServiceDictionary().putAt(kOdCryptServiceName, mine);
    // The caller gets the registered object itself, not a cipher made from it.
    EXPECT_EQ(odCryptService().get(), mine.get());
    // Puts the shared dictionary back as it was. Otherwise later users would get this cipher, and
    // a repeated run would stop at the first assertion.
    odrxServiceDictionary().remove(kOdCryptServiceName);
}

}  // namespace
