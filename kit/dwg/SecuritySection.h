#pragma once
// The security section of password-protected drawings (2004 on): which cipher encrypts the pages,
// and the test sequence that tells a right password from a wrong one.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dwg {

constexpr uint32_t kAlgorithmRc4 = 0x6801;   // the CryptoAPI identifier the section stores

struct SecurityInfo {
    uint32_t providerId = 0;
    std::string providerName;
    uint32_t algorithmId = 0;
    uint32_t keyLength = 40;             // bits
    std::vector<uint8_t> testSequence;   // encrypted "SamirBajajSamirB"
};

// The plain text of the test sequence.
extern const uint8_t kSecurityTestPlain[16];

// Parses the section's bytes; throws DwgError when they are too short or a length runs past them.
SecurityInfo parseSecuritySection(const uint8_t* data, size_t size);

// Decrypts the stored bytes of one page in place; every page starts from the key's initial state.
// Throws DwgError when the cipher fails.
using PageDecryptor = std::function<void(uint8_t* data, size_t size)>;

// Asked once per read of a drawing with encrypted sections: finds the password (asking the host as
// often as it is willing) and returns the decryptor keyed with it; throws when there is none.
using Unlocker = std::function<PageDecryptor(const SecurityInfo&)>;

}  // namespace dwg
