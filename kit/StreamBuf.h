// Byte streams: the kit reads drawings from a stream held in memory.
#pragma once
#include "kit/SmartPtr.h"
#include <cstdint>
#include <string>
#include <vector>

class OdStreamBuf : public OdRxObject {
public:
  virtual uint64_t length() const = 0;
  virtual uint64_t tell() const = 0;
  virtual void seek(uint64_t pos) = 0;
  // Reads up to n bytes; returns how many were read.
  virtual size_t getBytes(void* buf, size_t n) = 0;
  virtual bool isEof() const { return tell() >= length(); }
  virtual OdString fileName() const { return OdString(); }
  // The whole content when the stream holds it in memory, else null.
  virtual const uint8_t* data() const { return nullptr; }
};
using OdStreamBufPtr = OdSmartPtr<OdStreamBuf>;

class OdMemoryStream : public OdStreamBuf {
public:
  OdMemoryStream() = default;
  explicit OdMemoryStream(std::vector<uint8_t> bytes, OdString name = OdString()) : m_bytes(std::move(bytes)), m_name(std::move(name)) {}
  OdMemoryStream(const void* p, size_t n, OdString name = OdString())
      : m_bytes(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n), m_name(std::move(name)) {}
  uint64_t length() const override { return m_bytes.size(); }
  uint64_t tell() const override { return m_pos; }
  void seek(uint64_t pos) override { m_pos = pos > m_bytes.size() ? m_bytes.size() : size_t(pos); }
  size_t getBytes(void* buf, size_t n) override;
  OdString fileName() const override { return m_name; }
  const uint8_t* data() const override { return m_bytes.data(); }
  std::vector<uint8_t>& bytes() { return m_bytes; }

private:
  std::vector<uint8_t> m_bytes;
  size_t m_pos = 0;
  OdString m_name;
};

// A file's bytes, read once: mapped where the platform maps files for the kit, else read in one piece
// into a buffer of the file's size.
class OdFileBytesStream : public OdStreamBuf {
public:
  // Throws OdError(eFileNotFound) when the file cannot be opened, OdError(eFileAccessErr) when it
  // cannot be read.
  static OdStreamBufPtr open(const OdString& fileName);
  ~OdFileBytesStream() override;
  uint64_t length() const override { return m_size; }
  uint64_t tell() const override { return m_pos; }
  void seek(uint64_t pos) override { m_pos = pos > m_size ? m_size : size_t(pos); }
  size_t getBytes(void* buf, size_t n) override;
  OdString fileName() const override { return m_name; }
  const uint8_t* data() const override { return m_data; }

private:
  OdFileBytesStream() = default;
  const uint8_t* m_data = nullptr;
  size_t m_size = 0;
  size_t m_pos = 0;
  bool m_mapped = false;
  std::vector<uint8_t> m_bytes;
  OdString m_name;
};
