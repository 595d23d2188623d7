// The drawing cipher in plain C++ (MD5 key derivation, RC4): the fallback when no "OdCrypt" service
// is registered, and the reference the platform ciphers are tested against.
#pragma once
#include <vector>

#include "kit/OdCrypt.h"

class OdPortableCrypt : public OdCrypt {
public:
  const char* isA() const override { return "OdPortableCrypt"; }
  OdCryptPtr createCipher() const override;
  bool initialize(const OdString& password, uint32_t keyLengthBits) override;
  bool decryptData(uint8_t* data, size_t size) override { return apply(data, size); }
  bool encryptData(uint8_t* data, size_t size) override { return apply(data, size); }

private:
  bool apply(uint8_t* data, size_t size) const;
  std::vector<uint8_t> m_key;   // empty until initialised
};
