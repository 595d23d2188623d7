#pragma once
// DXF names of the fixed object type codes.
#include <cstdint>

namespace dwg {

// The DXF name of a fixed type code (below 500, plus the proxies), or nullptr if unknown.
const char* fixedTypeName(uint16_t type);

}  // namespace dwg
