/*
 * Builds the callback that turns a drawing's security data into a page decryptor. It first rejects
 * ciphers, key lengths and test sequences it cannot work with, so the user is not asked in vain,
 * then prompts until a password decrypts the test sequence to the known plain text. The cipher
 * that passed is the one that later decrypts the pages.
 */
#include "kit/dwg/DwgPassword.h"

#include <cstring>

#include "kit/OdCrypt.h"
#include "kit/dwg/DwgError.h"

namespace {

// A host that answers wrong passwords for ever must not hang the read.
constexpr int kMaxPrompts = 100;

// The cipher keyed with password when it decrypts the test sequence, else null.
OdCryptPtr keyedCipher(const OdCrypt& service, const dwg::SecurityInfo& s, const OdString& password) {
    OdCryptPtr c = service.createCipher();
    if (!c) throw OdError(eDecryptionError, "DWG: the crypt service makes no cipher");
    if (!c->initialize(password, s.keyLength))
        throw OdError(eDecryptionError, "DWG: the cipher cannot be keyed");
    // Decryption works in place, so a copy is used; the stored sequence must stay intact for the
    // next password.
    std::vector<uint8_t> test = s.testSequence;
    if (!c->decryptData(test.data(), test.size())) throw OdError(eDecryptionError, "DWG: the cipher failed");
    return std::memcmp(test.data(), dwg::kSecurityTestPlain, sizeof dwg::kSecurityTestPlain) == 0 ? c : OdCryptPtr();
}

}  // namespace

dwg::Unlocker odDwgPasswordUnlocker(const OdDbReadOptions& options) {
    // Only the pointer and the name are captured, so the options may go away before the unlocker
    // runs, but the host services must not.
    OdDbHostAppServices* services = options.services;
    OdString name = options.fileName;
    return [services, name](const dwg::SecurityInfo& s) -> dwg::PageDecryptor {
        if (s.algorithmId != dwg::kAlgorithmRc4)
            throw OdError(eDecryptionError, "DWG: unsupported cipher " + std::to_string(s.algorithmId));
        if (!odIsValidCryptKeyLength(s.keyLength))
            throw OdError(eDecryptionError, "DWG: unsupported key length " + std::to_string(s.keyLength));
        // keyedCipher compares this many bytes, so a shorter sequence would be read past its end.
        if (s.testSequence.size() != sizeof dwg::kSecurityTestPlain)
            throw OdError(eDecryptionError, "DWG: the password test sequence is damaged");
        if (!services) throw OdError(eDecryptionError, "DWG: password-protected drawing and no host to ask");
        OdCryptPtr service = odCryptService();
        for (int prompt = 0; prompt < kMaxPrompts; ++prompt) {
            OdString password;
            if (!services->getPassword(name, false, password))
                throw OdError(eDecryptionError, "DWG: password-protected drawing, no password given");
            OdCryptPtr cipher = keyedCipher(*service, s, password);
            if (!cipher) {
                OdString upper = password;
                upper.makeUpper();
                // A second key is tried only if upper-casing changed something: "abc" also tries
                // "ABC", while "ABC" is tried once.
                if (upper != password) cipher = keyedCipher(*service, s, upper);
            }
            if (cipher) {
                return [cipher](uint8_t* data, size_t size) {
                    if (!cipher->decryptData(data, size)) throw dwg::DwgError("page cannot be decrypted");
                };
            }
        }
        throw OdError(eDecryptionError, "DWG: too many wrong passwords");
    };
}
