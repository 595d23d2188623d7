// RC4 stream cipher: the cipher of password-protected drawings' pages.
#pragma once
#include <cstddef>
#include <cstdint>

class OdRc4 {
public:
  // Schedules the key (1 to 256 bytes; longer keys use their first 256).
  OdRc4(const uint8_t* key, size_t keySize);
  // XORs the key stream into data in place; encryption and decryption are the same operation.
  void apply(uint8_t* data, size_t size);

private:
  uint8_t m_s[256];
  uint8_t m_i = 0, m_j = 0;
};
