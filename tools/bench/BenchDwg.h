// The DWG benchmark drawing: a drawing whose entities are repeated under new handles until it holds a
// given number of objects, written back in its own release layout (R13-R2000, 2004 and 2010+ pages with
// their compression, 2007 pages with theirs and Reed-Solomon codes), so that reading it goes the whole
// road: pages, decompression, checksums, object map, objects and the database.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace benchdwg {

struct Drawing {
  std::vector<uint8_t> file;
  size_t objects = 0;   // in its object map
  size_t copies = 0;    // entities added
};

// The entities of the drawing, in model space, paper space or blocks (up to 512 bytes each; no polylines with
// vertices, attributes, viewports or block markers), are copied in their order, round after round, into their
// own spaces and blocks until the drawing holds `objects` objects. Throws dwg::DwgError when the source cannot
// be read, is password-protected or has no entity to copy.
Drawing multiply(const uint8_t* data, size_t size, size_t objects);

// The page codecs the writer uses, exposed for their round-trip tests.
std::vector<uint8_t> compress2004(const uint8_t* data, size_t size);
std::vector<uint8_t> compress2007(const uint8_t* data, size_t size);

}  // namespace benchdwg
