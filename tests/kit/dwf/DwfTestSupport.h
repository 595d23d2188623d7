// Builders for the DWF tests: a tiny deflate encoder, ZIP archives and DWF packages made in memory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace dwftest {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const std::string& s);
std::string corpusFile(const std::string& name);  // "" when the corpus is absent
Bytes readFile(const std::string& path);

// Raw deflate: stored blocks of the data.
Bytes deflateStored(const Bytes& data);
// Raw deflate, fixed codes: one literal byte repeated count times by distance-1 matches.
Bytes deflateRun(uint8_t byte, size_t count);

struct ZipItem {
  std::string name;
  Bytes data;           // uncompressed
  bool deflate = true;  // stored blocks inside a deflate stream, else method 0
  Bytes compressed;     // when set: used as the deflated data as it is
  uint64_t declaredSize = UINT64_MAX;  // when set: the size written to the headers
  uint16_t flags = 0;
};
Bytes makeZip(const std::vector<ZipItem>& items, const Bytes& prefix = Bytes());

// A DWF 6 package of ePlot sheets, each with a title, paper size in inches and one W2D stream.
struct SheetSpec {
  std::string title;
  double widthIn = 11, heightIn = 8.5;
  std::string w2d = "(W2D V06.00)L 0,0 1000,1000 (EndOfDWF)";
  std::string transform = "0.001 0 0 0 0 0.001 0 0 0 0 1 0 0.5 0.5 0 1";
  std::string paperColor;  // the Paper element's color attribute, none when empty
};
Bytes makeDwfPackage(const std::vector<SheetSpec>& sheets);

}  // namespace dwftest
