// The drawing cipher over the Windows CryptoAPI: MD5 hash of the password, RC4 session key derived
// without salt. Registered as the "OdCrypt" service by the host at kit start-up; the provider is acquired with the
// first key.
#pragma once
#include "kit/OdCrypt.h"

class OdWinNTCrypt : public OdCrypt {
public:
  OdWinNTCrypt();
  ~OdWinNTCrypt() override;
  OdWinNTCrypt(const OdWinNTCrypt&) = delete;
  OdWinNTCrypt& operator=(const OdWinNTCrypt&) = delete;

  const char* isA() const override { return "OdWinNTCrypt"; }
  OdCryptPtr createCipher() const override;
  bool initialize(const OdString& password, uint32_t keyLengthBits) override;
  bool decryptData(uint8_t* data, size_t size) override;
  bool encryptData(uint8_t* data, size_t size) override;

private:
  bool apply(uint8_t* data, size_t size, bool encrypt);
  void releaseKey();

  // CryptoAPI handles (HCRYPTPROV, HCRYPTKEY), kept as integers to keep windows.h out of the header.
  uintptr_t m_provider = 0;
  uintptr_t m_key = 0;
};
