#pragma once
// Test-side encoder: rewrites a 2004-layout drawing (2004, 2010, 2013, 2018) as a password-protected
// one. The sections are laid out anew, literal-coded in pages of 0x7400 bytes and RC4-encrypted with
// the MD5 key of the password; a security section carries the cipher and the test sequence.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "kit/OdString.h"

namespace dwgtest {

struct ProtectOptions {
    OdString password = L"Quillon";
    uint32_t keyLength = 40;                 // bits
    uint32_t algorithmId = 0x6801;           // RC4
    // Sections left in clear text; every other named section is encrypted.
    std::set<std::string> clear = {"AcDb:Preview", "AcDb:SummaryInfo"};
    bool sumPlainPages = false;              // page checksums over the plain rather than the stored bytes
    size_t testSequenceSize = 16;            // a shorter sequence cannot test a password
    bool truncateSecurity = false;           // the security section ends inside the test sequence
    bool withSecuritySection = true;
};

// Throws std::runtime_error when the input is no readable 2004-layout drawing.
std::vector<uint8_t> protectDrawing(const std::vector<uint8_t>& plain, const ProtectOptions& options = {});

}  // namespace dwgtest
