// MD5 message digest: the hash that turns a drawing password into its cipher key.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

class OdMd5 {
public:
  using Digest = std::array<uint8_t, 16>;

  OdMd5();
  void update(const uint8_t* data, size_t size);
  // Finishes the message; the object must not be updated afterwards.
  Digest finish();

  static Digest of(const uint8_t* data, size_t size);

private:
  void block(const uint8_t* p);

  uint32_t m_state[4];
  uint64_t m_length = 0;     // bytes hashed so far
  uint8_t m_buffer[64];
  size_t m_used = 0;         // bytes waiting in m_buffer
};
