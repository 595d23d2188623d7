/*
 * Runs standard RC4: the constructor shuffles the table with the key, and apply keeps stepping
 * that same state, so successive calls continue one key stream and must follow the order of the
 * data.
 */
#include "kit/Rc4.h"

#include <utility>

OdRc4::OdRc4(const uint8_t* key, size_t keySize) {
  for (int i = 0; i < 256; ++i) m_s[i] = static_cast<uint8_t>(i);
  if (!key || keySize == 0) return;
  if (keySize > 256) keySize = 256;
  uint8_t j = 0;
  for (size_t i = 0; i < 256; ++i) {
    j = static_cast<uint8_t>(j + m_s[i] + key[i % keySize]);
    std::swap(m_s[i], m_s[j]);
  }
}

void OdRc4::apply(uint8_t* data, size_t size) {
  for (size_t k = 0; k < size; ++k) {
    m_i = static_cast<uint8_t>(m_i + 1);
    m_j = static_cast<uint8_t>(m_j + m_s[m_i]);
    std::swap(m_s[m_i], m_s[m_j]);
    data[k] ^= m_s[static_cast<uint8_t>(m_s[m_i] + m_s[m_j])];
  }
}
