#pragma once
// Decodes the viewer's header variables from the raw header stream.
#include "kit/dwg/HeaderVariables.h"

namespace dwg {

// Fills the decoded fields of h from h.raw; leaves h.decoded false when the stream does not parse.
void decodeHeaderVariables(Version v, uint8_t maintenance, uint16_t codePage, HeaderVariables& h);

}  // namespace dwg
