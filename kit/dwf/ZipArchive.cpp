/*
 * Locates the central directory of an in-memory ZIP while the object is being constructed, and
 * decodes single entries later on request. parse() works backwards from the end record and keeps
 * only entries whose fixed local header and compressed bytes fit in front of the directory. read()
 * takes such an entry, applies the limits before decoding, follows the local header to the data,
 * and checks size and CRC afterwards. Reads of one object share m_totalRead, so whether an entry
 * can still be read depends on what was read before it.
 */
#include "kit/dwf/ZipArchive.h"
#include "kit/OdError.h"
#include "kit/dwf/Inflate.h"
#include <algorithm>
#include <cctype>

namespace {

uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Each byte is widened before its shift, because a top byte of 0x80 or more shifted by 24 would
// not fit an int. The caller must have checked that four bytes are there.
uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

[[noreturn]] void bad(const std::string& what) { throw OdError(eInvalidInput, "zip archive: " + what); }

const uint32_t kEndSig = 0x06054b50, kDirSig = 0x02014b50, kLocalSig = 0x04034b50;

}  // namespace

ZipArchive::ZipArchive(std::shared_ptr<const std::vector<uint8_t>> bytes, const Limits& limits)
    : m_bytes(std::move(bytes)), m_limits(limits) {
  // parse() dereferences the pointer at once, so a null one has to be turned into an error first.
  if (!m_bytes) bad("no data");
  parse();
}

ZipArchive::ZipArchive(std::vector<uint8_t> bytes, const Limits& limits)
    : ZipArchive(std::make_shared<const std::vector<uint8_t>>(std::move(bytes)), limits) {}

std::string ZipArchive::normalName(const std::string& name) {
  std::string n = name;
  // std::tolower is undefined for negative values, hence the cast for bytes above 0x7F.
  for (char& c : n) c = c == '\\' ? '/' : char(std::tolower(static_cast<unsigned char>(c)));
  return n;
}

void ZipArchive::parse() {
  const std::vector<uint8_t>& b = *m_bytes;
  const size_t n = b.size();
  // 22 bytes is an end record without a comment; anything shorter would make n - 22 below wrap
  // around.
  if (n < 22) bad("too short");
  // The end record sits in the last 22 + 65535 bytes; the last valid one wins.
  size_t lowest = n > 22 + 65535 ? n - 22 - 65535 : 0;
  size_t end = size_t(-1);
  // The decrement happens in the test, so the body sees n - 22 first and lowest last, and the
  // unsigned index stops correctly even when lowest is 0.
  for (size_t i = n - 22 + 1; i-- > lowest;) {
    if (u32(&b[i]) != kEndSig) continue;
    // A chance signature is passed over when the comment length behind it would run past the
    // buffer. Spare bytes after the comment are accepted.
    if (i + 22 + u16(&b[i + 20]) > n) continue;
    end = i;
    break;
  }
  if (end == size_t(-1)) bad("no end of central directory");
  const uint8_t* e = &b[end];
  if (u16(e + 4) != 0 || u16(e + 6) != 0) bad("multi-volume archives are not supported");
  size_t count = u16(e + 10);
  uint64_t dirSize = u32(e + 12), dirOffset = u32(e + 16);
  if (count == 0xFFFF || dirSize == 0xFFFFFFFFu || dirOffset == 0xFFFFFFFFu) bad("64-bit archives are not supported");
  if (count > m_limits.maxEntries) bad("too many entries");
  // Keeps the subtraction that yields dirStart from wrapping.
  if (dirSize > end) bad("central directory larger than the file");
  // Offsets count from the start of the archive, which may follow a prefix: the directory ends where
  // the end record starts.
  uint64_t dirStart = end - dirSize;
  if (dirOffset > dirStart) bad("central directory offset beyond the file");
  // With the end record at 1000, a directory of 200 bytes and a stated offset of 700, the
  // directory really starts at 800 and the base is 100. Offsets that already count from the first
  // byte give 0.
  m_base = dirStart - dirOffset;
  size_t p = size_t(dirStart);
  m_entries.reserve(count);
  for (size_t k = 0; k < count; ++k) {
    if (p + 46 > end) bad("central directory truncated");
    const uint8_t* d = &b[p];
    if (u32(d) != kDirSig) bad("damaged central directory");
    Entry en;
    en.flags = u16(d + 8);
    en.method = u16(d + 10);
    en.crc = u32(d + 16);
    en.compressedSize = u32(d + 20);
    en.size = u32(d + 24);
    size_t nameLen = u16(d + 28), extraLen = u16(d + 30), commentLen = u16(d + 32);
    en.localHeaderOffset = u32(d + 42);
    if (p + 46 + nameLen + extraLen + commentLen > end) bad("central directory truncated");
    en.name.assign(reinterpret_cast<const char*>(d + 46), nameLen);
    // These markers must be tested before m_base is added, since a shifted offset would no longer
    // equal 0xFFFFFFFF.
    if (en.compressedSize == 0xFFFFFFFFu || en.size == 0xFFFFFFFFu || en.localHeaderOffset == 0xFFFFFFFFu)
      bad("64-bit entry " + en.name + " is not supported");
    en.localHeaderOffset += m_base;
    // The first test keeps the subtraction in the second from wrapping. The name and extra lengths
    // of the local header are not known yet, so read() checks the range again.
    if (en.localHeaderOffset + 30 > dirStart || en.compressedSize > dirStart - en.localHeaderOffset - 30)
      bad("entry " + en.name + " lies beyond the file");
    m_entries.push_back(std::move(en));
    p += 46 + nameLen + extraLen + commentLen;
  }
}

const ZipArchive::Entry* ZipArchive::find(const std::string& name) const {
  // Backslashes are already slashes when the leading ones are stripped, so "\Manifest.XML" looks
  // for "manifest.xml".
  std::string key = normalName(name);
  while (!key.empty() && key[0] == '/') key.erase(0, 1);
  // A linear scan in directory order; of duplicate names the first wins.
  for (const auto& e : m_entries)
    if (normalName(e.name) == key) return &e;
  return nullptr;
}

std::vector<uint8_t> ZipArchive::read(const std::string& name) {
  const Entry* e = find(name);
  if (!e) throw OdError(eKeyNotFound, "zip archive: no entry " + name);
  return read(*e);
}

std::vector<uint8_t> ZipArchive::read(const Entry& en) {
  const std::vector<uint8_t>& b = *m_bytes;
  if (en.flags & 1) throw OdError(eDecryptionError, "zip archive: entry " + en.name + " is encrypted");
  if (en.method != 0 && en.method != 8) throw OdError(eUnsupportedFormat, "zip archive: entry " + en.name + " uses an unsupported compression method");
  if (en.size > m_limits.maxEntrySize) bad("entry " + en.name + " is too large");
  // Compares with the remaining allowance instead of adding to the total, so a huge declared size
  // cannot overflow the sum.
  if (en.size > m_limits.maxTotalSize - std::min(m_totalRead, m_limits.maxTotalSize)) bad("the archive expands beyond the allowed total");
  // Small entries are exempt, and the lower bound of 1 avoids dividing by zero. The division
  // truncates: at a limit of 1000, 1000999 bytes from 1000 still pass, 1001000 do not.
  if (en.method == 8 && en.size > 4096 && en.size / std::max<uint64_t>(en.compressedSize, 1) > m_limits.maxRatio)
    bad("entry " + en.name + " has an implausible compression ratio");
  if (en.method == 0 && en.size != en.compressedSize) bad("stored entry " + en.name + " has two sizes");
  // The local header repeats the name and may carry its own extra field.
  uint64_t lh = en.localHeaderOffset;
  if (lh + 30 > b.size() || u32(&b[size_t(lh)]) != kLocalSig) bad("damaged local header of " + en.name);
  // For a header at 100 with an 8-byte name and a 4-byte extra field the data starts at 142.
  uint64_t dataStart = lh + 30 + u16(&b[size_t(lh) + 26]) + u16(&b[size_t(lh) + 28]);
  if (dataStart > b.size() || en.compressedSize > b.size() - dataStart) bad("entry " + en.name + " lies beyond the file");
  const uint8_t* src = b.data() + dataStart;
  std::vector<uint8_t> out;
  if (en.method == 0) {
    out.assign(src, src + en.compressedSize);
  } else {
    out.reserve(size_t(en.size));
    // Rethrown through bad() to add the entry's name, so a decoder's OdError reaches the caller as
    // eInvalidInput.
    try {
      odInflateRaw(src, size_t(en.compressedSize), size_t(en.size), out);
    } catch (const OdError& err) {
      bad("entry " + en.name + ": " + err.what());
    }
  }
  if (out.size() != en.size) bad("entry " + en.name + " does not have its declared size");
  if (odCrc32(out.data(), out.size()) != en.crc) bad("entry " + en.name + " fails its CRC check");
  // Counted only after all checks pass: a failed read uses up no allowance, while reading the same
  // entry twice counts twice.
  m_totalRead += out.size();
  return out;
}
