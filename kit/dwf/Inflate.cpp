#include "kit/dwf/Inflate.h"
#include "kit/OdError.h"
#include <zlib.h>
#include <algorithm>
#include <climits>
#include <string>

namespace {

[[noreturn]] void damaged(const char* what) { throw OdError(eInvalidInput, std::string("deflate data: ") + what); }

// One stream through zlib: windowBits -15 for raw DEFLATE, 15 for the wrapped form (zlib checks its header and
// Adler-32 trailer). The output is appended piece by piece and never grows past maxOutput.
size_t inflateStream(int windowBits, const uint8_t* data, size_t size, size_t maxOutput, std::vector<uint8_t>& out) {
  if (!data || size == 0) damaged("no data");
  z_stream zs = {};
  if (inflateInit2(&zs, windowBits) != Z_OK) odThrowOutOfMemory("no memory for the deflate decoder");
  struct End {
    z_stream& zs;
    ~End() { inflateEnd(&zs); }
  } end{zs};
  const size_t start = out.size();
  size_t fed = 0;
  uint8_t buffer[65536];
  for (;;) {
    if (zs.avail_in == 0 && fed < size) {
      const size_t n = std::min<size_t>(size - fed, UINT_MAX);
      zs.next_in = const_cast<Bytef*>(data + fed);
      zs.avail_in = uInt(n);
      fed += n;
    }
    zs.next_out = buffer;
    zs.avail_out = sizeof buffer;
    const int ret = inflate(&zs, Z_NO_FLUSH);
    const size_t produced = sizeof buffer - zs.avail_out;
    if (produced > maxOutput - (out.size() - start)) {
      out.insert(out.end(), buffer, buffer + (maxOutput - (out.size() - start)));
      odThrowOutOfMemory("deflate data larger than " + std::to_string(maxOutput) + " bytes");
    }
    out.insert(out.end(), buffer, buffer + produced);
    if (ret == Z_STREAM_END) return fed - zs.avail_in;
    if (ret == Z_NEED_DICT) damaged("preset dictionary");
    if (ret == Z_MEM_ERROR) odThrowOutOfMemory("no memory for the deflate decoder");
    if (ret == Z_DATA_ERROR) damaged(zs.msg ? zs.msg : "invalid data");
    // No progress with all input given: the stream is cut short.
    if (ret == Z_BUF_ERROR || (produced == 0 && zs.avail_in == 0 && fed == size)) damaged("truncated stream");
    if (ret != Z_OK) damaged("invalid data");
  }
}

}  // namespace

size_t odInflateRaw(const uint8_t* data, size_t size, size_t maxOutput, std::vector<uint8_t>& out) {
  return inflateStream(-MAX_WBITS, data, size, maxOutput, out);
}

size_t odInflateZlib(const uint8_t* data, size_t size, size_t maxOutput, std::vector<uint8_t>& out) {
  return inflateStream(MAX_WBITS, data, size, maxOutput, out);
}

namespace {

// A zlib checksum over any size: zlib takes at most UINT_MAX bytes a call.
template <class F>
uint32_t checksum(F f, uint32_t start, const uint8_t* data, size_t size) {
  uLong c = start;
  while (size) {
    const size_t n = std::min<size_t>(size, UINT_MAX);
    c = f(c, data, uInt(n));
    data += n;
    size -= n;
  }
  return uint32_t(c);
}

}  // namespace

uint32_t odAdler32(const uint8_t* data, size_t size, uint32_t adler) { return checksum(adler32, adler, data, size); }

uint32_t odCrc32(const uint8_t* data, size_t size, uint32_t crc) { return checksum(crc32, crc, data, size); }
