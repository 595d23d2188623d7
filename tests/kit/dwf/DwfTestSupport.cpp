/*
 * Builds test input in memory. makeDwfPackage writes a manifest and page descriptors and hands
 * them, with the W2D streams, to makeZip, which packs an item through deflateStored unless the
 * item says otherwise. deflateRun stands apart: it codes a long run of one byte into a short
 * stream through a bit writer. ZIP numbers go out low byte first, and offsets count from the start
 * of the output with the prefix included.
 */
#include "DwfTestSupport.h"
#include "kit/dwf/Inflate.h"
#include <cstdio>
#include <fstream>
#include <iterator>

namespace dwftest {

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// An empty result covers both a build without the corpus directory and a file that does not open.
std::string corpusFile(const std::string& name) {
#ifdef QUILLON_CORPUS_DIR
  std::string p = std::string(QUILLON_CORPUS_DIR) + "/dwf/" + name;
  if (std::FILE* f = std::fopen(p.c_str(), "rb")) {
    std::fclose(f);
    return p;
  }
#endif
  (void)name;
  return std::string();
}

// A path that cannot be opened gives an empty result, just as an empty file does.
Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes deflateStored(const Bytes& data) {
  Bytes out;
  size_t pos = 0;
  // Runs at least once, so empty data still gives a final block of length 0; a stream with no
  // block at all would not be valid deflate.
  do {
    // The length field has 16 bits: 200000 bytes become three blocks of 65535 and one of 3395.
    size_t n = std::min<size_t>(data.size() - pos, 65535);
    bool last = pos + n == data.size();
    // Bit 0 marks the last block and the two type bits stay 0 for stored. The rest of the byte is
    // padding, so the length starts on a byte boundary.
    out.push_back(last ? 1 : 0);
    out.push_back(uint8_t(n));
    out.push_back(uint8_t(n >> 8));
    // The length again with its bits inverted, which a decoder compares: 13 gives 0D 00 F2 FF.
    out.push_back(uint8_t(~n));
    out.push_back(uint8_t(~n >> 8));
    out.insert(out.end(), data.begin() + long(pos), data.begin() + long(pos + n));
    pos += n;
  } while (pos < data.size());
  return out;
}

namespace {
// Fills each byte from its lowest bit up; acc holds the n bits (0 to 7) that do not make a whole
// byte yet.
struct BitWriter {
  Bytes out;
  uint32_t acc = 0;
  int n = 0;
  void bits(uint32_t v, int count) {
    for (int i = 0; i < count; ++i) {
      acc |= ((v >> i) & 1u) << n;
      if (++n == 8) { out.push_back(uint8_t(acc)); acc = 0; n = 0; }
    }
  }
  void code(uint32_t c, int len) {  // Huffman codes go most significant bit first
    for (int i = len - 1; i >= 0; --i) bits((c >> i) & 1u, 1);
  }
  void flush() { if (n) { out.push_back(uint8_t(acc)); acc = 0; n = 0; } }
};
}  // namespace

Bytes deflateRun(uint8_t byte, size_t count) {
  BitWriter w;
  w.bits(1, 1);  // last block
  w.bits(1, 2);  // fixed codes
  auto literal = [&](uint8_t b) { if (b < 144) w.code(0x30u + b, 8); else w.code(0x190u + (b - 144u), 9); };
  // The first byte must be a literal, since a match at distance 1 copies the byte before it.
  if (count) literal(byte);
  size_t left = count ? count - 1 : 0;
  // 258 is the longest match. A count of 100000 leaves 99999 after the literal: 387 matches, then
  // 153 literals.
  while (left >= 258) {
    w.code(0xC5, 8);  // length 258
    w.code(0, 5);     // distance 1
    left -= 258;
  }
  while (left--) literal(byte);
  w.code(0, 7);  // end of block
  w.flush();
  return w.out;
}

namespace {
void put16(Bytes& b, uint32_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); }
void put32(Bytes& b, uint32_t v) { put16(b, v & 0xFFFF); put16(b, v >> 16); }
}  // namespace

Bytes makeZip(const std::vector<ZipItem>& items, const Bytes& prefix) {
  Bytes out = prefix, dir;
  for (const auto& it : items) {
    // Ready-made compressed data wins over the deflate flag. The CRC and default size still come
    // from data, so both must be given for an entry that decodes correctly.
    Bytes payload = !it.compressed.empty() ? it.compressed : it.deflate ? deflateStored(it.data) : it.data;
    uint16_t method = (it.deflate || !it.compressed.empty()) ? 8 : 0;
    uint32_t crc = odCrc32(it.data.data(), it.data.size());
    uint32_t size = uint32_t(it.declaredSize != UINT64_MAX ? it.declaredSize : it.data.size());
    // Taken before the local header is written, because the directory must point at that header.
    // Behind the 12-byte DWF prefix the first entry is at 12.
    uint32_t offset = uint32_t(out.size());
    put32(out, 0x04034b50); put16(out, 20); put16(out, it.flags); put16(out, method); put32(out, 0);
    put32(out, crc); put32(out, uint32_t(payload.size())); put32(out, size);
    put16(out, uint16_t(it.name.size())); put16(out, 0);
    out.insert(out.end(), it.name.begin(), it.name.end());
    out.insert(out.end(), payload.begin(), payload.end());
    put32(dir, 0x02014b50); put16(dir, 20); put16(dir, 20); put16(dir, it.flags); put16(dir, method); put32(dir, 0);
    put32(dir, crc); put32(dir, uint32_t(payload.size())); put32(dir, size);
    put16(dir, uint16_t(it.name.size())); put16(dir, 0); put16(dir, 0); put16(dir, 0); put16(dir, 0); put32(dir, 0);
    put32(dir, offset);
    dir.insert(dir.end(), it.name.begin(), it.name.end());
  }
  uint32_t dirOffset = uint32_t(out.size());
  out.insert(out.end(), dir.begin(), dir.end());
  put32(out, 0x06054b50); put16(out, 0); put16(out, 0); put16(out, uint16_t(items.size())); put16(out, uint16_t(items.size()));
  put32(out, uint32_t(dir.size())); put32(out, dirOffset); put16(out, 0);
  return out;
}

Bytes makeDwfPackage(const std::vector<SheetSpec>& sheets) {
  std::vector<ZipItem> items;
  std::string manifest =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dwf:Manifest xmlns:dwf=\"DWF-Manifest:6.0\" version=\"6.0\">"
      "<dwf:Sections>";
  for (size_t i = 0; i < sheets.size(); ++i) {
    const auto& s = sheets[i];
    // Sheet 0 gets the section com.autodesk.dwf.ePlot_S0 and the stream G0.w2d; the index keeps
    // entry names distinct even when titles repeat. Titles go into the XML unescaped.
    std::string sec = "com.autodesk.dwf.ePlot_S" + std::to_string(i);
    std::string w2d = sec + "\\G" + std::to_string(i) + ".w2d", desc = sec + "\\descriptor.xml";
    manifest += "<dwf:Section type=\"com.autodesk.dwf.ePlot\" name=\"" + sec + "\" title=\"" + s.title + "\"><dwf:Toc>"
                "<dwf:Resource role=\"2d streaming graphics\" mime=\"application/x-w2d\" href=\"" + w2d + "\"/>"
                "<dwf:Resource role=\"descriptor\" mime=\"text/xml\" href=\"" + desc + "\"/></dwf:Toc></dwf:Section>";
    std::string page = "<ePlot:Page xmlns:ePlot=\"DWF-ePlot:1.2\" version=\"1.2\" name=\"" + s.title + "\">"
                       "<ePlot:Paper units=\"in\" width=\"" + std::to_string(s.widthIn) + "\" height=\"" + std::to_string(s.heightIn) + "\"" +
                       (s.paperColor.empty() ? std::string() : " color=\"" + s.paperColor + "\"") + "/>"
                       "<ePlot:Resources><ePlot:GraphicResource role=\"2d streaming graphics\" mime=\"application/x-w2d\" href=\"" + w2d + "\"" +
                       (s.transform.empty() ? std::string() : " transform=\"" + s.transform + "\"") + "/></ePlot:Resources></ePlot:Page>";
    items.push_back({w2d, bytesOf(s.w2d)});
    items.push_back({desc, bytesOf(page)});
  }
  manifest += "</dwf:Sections></dwf:Manifest>";
  // The manifest is complete only after the loop, yet goes in front so that it is the first entry
  // of the archive.
  items.insert(items.begin(), ZipItem{"manifest.xml", bytesOf(manifest)});
  return makeZip(items, bytesOf("(DWF V06.00)"));
}

}  // namespace dwftest
