// The cipher of password-protected drawings, as a kit service registered under "OdCrypt".
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kit/OdString.h"
#include "kit/SmartPtr.h"

class OdCrypt;
using OdCryptPtr = OdSmartPtr<OdCrypt>;

class OdCrypt : public OdRxObject {
public:
  const char* isA() const override { return "OdCrypt"; }
  // A new cipher of the same kind, not keyed yet. The registered service is shared; every read keys
  // a cipher of its own.
  virtual OdCryptPtr createCipher() const = 0;
  // Keys the cipher from a password: its UTF-16LE bytes hashed with MD5, the first keyLengthBits of
  // the digest taken as the RC4 key, no salt. False when no key can be made (length not a multiple of
  // 8 in 40..128, or the cipher is unavailable).
  virtual bool initialize(const OdString& password, uint32_t keyLengthBits) = 0;
  // Decrypts or encrypts in place. Every call starts from the key's initial state. False when the
  // cipher is not keyed or fails.
  virtual bool decryptData(uint8_t* data, size_t size) = 0;
  virtual bool encryptData(uint8_t* data, size_t size) = 0;
};

// The name of the service in the kit's service dictionary.
extern const wchar_t* const kOdCryptServiceName;

// The password as the cipher hashes it: UTF-16 code units, low byte first.
std::vector<uint8_t> odPasswordBytes(const OdString& password);

// Key lengths the cipher accepts.
inline bool odIsValidCryptKeyLength(uint32_t bits) { return bits >= 40 && bits <= 128 && bits % 8 == 0; }

// The registered "OdCrypt" service, or the portable cipher when none is registered (or the one
// registered is no OdCrypt).
OdCryptPtr odCryptService();
