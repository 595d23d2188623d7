/*
 * Reads are cut to the bytes left; m_pos must not pass the end.
 */
#include "kit/StreamBuf.h"
#include <cstring>

size_t OdMemoryStream::getBytes(void* buf, size_t n) {
  size_t avail = m_bytes.size() - m_pos;
  if (n > avail) n = avail;
  if (n) std::memcpy(buf, m_bytes.data() + m_pos, n);
  m_pos += n;
  return n;
}
