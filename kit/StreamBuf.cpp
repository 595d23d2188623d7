#include "kit/StreamBuf.h"
#include <cstdio>
#include <cstring>
#include <memory>
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

size_t OdMemoryStream::getBytes(void* buf, size_t n) {
  size_t avail = m_bytes.size() - m_pos;
  if (n > avail) n = avail;
  if (n) std::memcpy(buf, m_bytes.data() + m_pos, n);
  m_pos += n;
  return n;
}

size_t OdFileBytesStream::getBytes(void* buf, size_t n) {
  size_t avail = m_size - m_pos;
  if (n > avail) n = avail;
  if (n) std::memcpy(buf, m_data + m_pos, n);
  m_pos += n;
  return n;
}

OdFileBytesStream::~OdFileBytesStream() {
#if !defined(_WIN32)
  if (m_mapped) munmap(const_cast<uint8_t*>(m_data), m_size);
#endif
}

OdStreamBufPtr OdFileBytesStream::open(const OdString& fileName) {
  OdSmartPtr<OdFileBytesStream> s(new OdFileBytesStream);
  s->m_name = fileName;
#if !defined(_WIN32)
  int fd = ::open(fileName.toUtf8().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw OdError(eFileNotFound, "cannot open " + fileName.toUtf8());
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && uint64_t(st.st_size) <= SIZE_MAX) {
    // Populated at once: the reader walks every page, and one call maps them cheaper than a fault each.
    void* p = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (p != MAP_FAILED) {
      s->m_data = static_cast<const uint8_t*>(p);
      s->m_size = size_t(st.st_size);
      s->m_mapped = true;
      ::close(fd);
      return s;
    }
  }
  // Not a plain file (or not mappable): read it through.
  uint8_t buf[1 << 16];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) s->m_bytes.insert(s->m_bytes.end(), buf, buf + n);
  ::close(fd);
  if (n < 0) throw OdError(eFileAccessErr, "cannot read " + fileName.toUtf8());
#else
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(_wfopen(fileName.c_str(), L"rb"), &std::fclose);
  if (!f) throw OdError(eFileNotFound, "cannot open " + fileName.toUtf8());
  // One buffer of the file's size, filled in one pass (no growing copies of a large drawing).
  if (_fseeki64(f.get(), 0, SEEK_END) == 0) {
    long long size = _ftelli64(f.get());
    if (size > 0 && uint64_t(size) < SIZE_MAX / 2 && _fseeki64(f.get(), 0, SEEK_SET) == 0) {
      try {
        s->m_bytes.resize(size_t(size));
      } catch (const std::bad_alloc&) {
        odThrowOutOfMemory("no memory to read " + fileName.toUtf8());
      }
      s->m_bytes.resize(std::fread(s->m_bytes.data(), 1, s->m_bytes.size(), f.get()));
    }
  }
  // Whatever the size said, the rest of the file follows (a file that grew, or one without a size).
  uint8_t buf[1 << 16];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) s->m_bytes.insert(s->m_bytes.end(), buf, buf + n);
  if (std::ferror(f.get())) throw OdError(eFileAccessErr, "cannot read " + fileName.toUtf8());
#endif
  s->m_data = s->m_bytes.data();
  s->m_size = s->m_bytes.size();
  return s;
}
