// A ZIP archive held in memory: the central directory, its stored and deflated entries, CRC-checked.
// Sizes, offsets, counts and compression ratios are all checked before anything is decoded.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ZipLimits {
  size_t maxEntries = 10000;
  uint64_t maxEntrySize = 256ull << 20;  // one entry, uncompressed
  uint64_t maxTotalSize = 512ull << 20;  // everything read from the archive, uncompressed
  uint64_t maxRatio = 1000;              // uncompressed : compressed
};

class ZipArchive {
public:
  struct Entry {
    std::string name;        // as stored (DWF packages use backslashes)
    uint16_t method = 0;     // 0 stored, 8 deflated
    uint16_t flags = 0;
    uint32_t crc = 0;
    uint64_t compressedSize = 0, size = 0;
    uint64_t localHeaderOffset = 0;  // from the start of the bytes given
  };

  using Limits = ZipLimits;

  // Reads the directory of the archive in bytes (which may start with a prefix such as a file header;
  // offsets may count from the start of the bytes or from the end of that prefix). Throws
  // OdError(eInvalidInput) when there is no valid directory, OdError(eDecryptionError) for encrypted entries.
  explicit ZipArchive(std::shared_ptr<const std::vector<uint8_t>> bytes, const Limits& limits = Limits());
  ZipArchive(std::vector<uint8_t> bytes, const Limits& limits = Limits());

  const std::vector<Entry>& entries() const { return m_entries; }
  // The entry of that name, compared without case and with '/' and '\' alike; null when absent.
  const Entry* find(const std::string& name) const;
  // The entry's bytes, decompressed and checked against its size and CRC. Throws OdError.
  std::vector<uint8_t> read(const Entry& entry);
  std::vector<uint8_t> read(const std::string& name);
  uint64_t totalRead() const { return m_totalRead; }

  static std::string normalName(const std::string& name);

private:
  void parse();
  std::shared_ptr<const std::vector<uint8_t>> m_bytes;
  Limits m_limits;
  std::vector<Entry> m_entries;
  uint64_t m_base = 0;  // added to every offset of the directory
  uint64_t m_totalRead = 0;
};
