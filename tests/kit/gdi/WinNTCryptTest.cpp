// The CryptoAPI cipher must give the very bytes of the portable one: password-protected drawings read
// on Windows through the registered service and in native tests through the portable fallback.
#include <gtest/gtest.h>

#include <vector>

#include <windows.h>

#include "kit/OdPortableCrypt.h"
#include "kit/gdi/WinNTCrypt.h"

namespace {

std::vector<uint8_t> pattern(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 31 + 7);
    return v;
}

TEST(WinNTCrypt, GivesTheBytesOfThePortableCipher) {
    struct Case { OdString password; uint32_t bits; size_t size; } cases[] = {
        {L"Quillon", 40, 16},       {L"Quillon", 40, 0x7400}, {L"", 40, 64},
        {L"p\u00e4ss w\u00f6rd", 56, 1000}, {L"Quillon", 128, 333},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password.toUtf8() + " / " + std::to_string(c.bits));
        OdWinNTCrypt win;
        OdPortableCrypt portable;
        ASSERT_TRUE(win.initialize(c.password, c.bits));
        ASSERT_TRUE(portable.initialize(c.password, c.bits));
        std::vector<uint8_t> a = pattern(c.size), b = a;
        ASSERT_TRUE(win.encryptData(a.data(), a.size()));
        ASSERT_TRUE(portable.encryptData(b.data(), b.size()));
        EXPECT_TRUE(a == b);
        // Every call starts from the key: decrypting gives the plain bytes back.
        ASSERT_TRUE(win.decryptData(a.data(), a.size()));
        EXPECT_TRUE(a == pattern(c.size));
    }
}

TEST(WinNTCrypt, RefusesBadKeysAndUnkeyedUse) {
    OdWinNTCrypt win;
    uint8_t buf[4] = {1, 2, 3, 4};
    EXPECT_FALSE(win.decryptData(buf, sizeof buf));
    EXPECT_FALSE(win.initialize(L"x", 44));
    EXPECT_FALSE(win.initialize(L"x", 256));
    ASSERT_TRUE(win.initialize(L"x", 40));
    OdCryptPtr fresh = win.createCipher();
    EXPECT_STREQ(fresh->isA(), "OdWinNTCrypt");
    EXPECT_FALSE(fresh->decryptData(buf, sizeof buf));
}

// Registered at every start of the kit, the cipher loads no provider until a protected drawing asks for a key: the
// providers' libraries cost a process megabytes.
TEST(WinNTCrypt, LoadsNoProviderBeforeTheFirstKey) {
    if (GetModuleHandleA("rsaenh.dll"))
        GTEST_SKIP() << "a provider was loaded before this test";
    {
        OdWinNTCrypt win;
        OdCryptPtr fresh = win.createCipher();
        uint8_t buf[4] = {1, 2, 3, 4};
        EXPECT_FALSE(fresh->decryptData(buf, sizeof buf));
        EXPECT_FALSE(win.initialize(L"x", 44));
        EXPECT_EQ(GetModuleHandleA("rsaenh.dll"), nullptr);
        ASSERT_TRUE(win.initialize(L"x", 40));
        EXPECT_NE(GetModuleHandleA("rsaenh.dll"), nullptr);
    }
}

}  // namespace
