#pragma once
// The header variables section: kept as its raw bit stream, plus the few values a viewer needs.
#include <cstdint>
#include <vector>

#include "kit/dwg/DwgTypes.h"

namespace dwg {

// One header variable as read, named as DXF names it (without the '$') with its DXF group code.
struct HeaderValue {
    enum Kind {
        Int,
        Real,
        Text,
        Point2d,      // codes 10, 20
        Point3d,      // codes 10, 20, 30
        RecordName,   // a reference that DXF writes as the name of the record it points at
        Handle,       // a reference that DXF writes as a hexadecimal handle
    };
    const char* name = "";
    int code = 0;
    Kind kind = Int;
    int64_t integer = 0;
    double real = 0;
    Point3 point;
    DwgText text;
    HandleRef handle;
};

struct HeaderVariables {
    std::vector<uint8_t> raw;   // section data after the size field(s), before the CRC
    size_t bitSize = 0;         // 2007+: size of the data stream in bits, else raw.size() * 8
    bool crcOk = false;

    // Decoded values (valid when 'decoded' is true).
    bool decoded = false;
    uint16_t codePage = 0;
    int16_t insUnits = 0;
    Point3 extMin, extMax;
    double ltScale = 1.0;
    bool tileMode = true;
    bool lwDisplay = false;
    bool textFill = true;
    int16_t pdMode = 0;
    double pdSize = 0.0;
    uint64_t handSeed = 0;
    Point3 insBase;
    Point2 limMin, limMax{12, 9};
    int16_t lunits = 2, luprec = 4, aunits = 0, auprec = 0, maxActVp = 64;
    bool angDir = false, mirrText = false, fillMode = true, psLtScale = true;
    double angBase = 0, textSize = 0.2, celtScale = 1;
    // Every variable decoded, in stored order (the ones DXF does not carry are left out).
    std::vector<HeaderValue> values;
    // Control objects and fixed blocks, as raw references.
    HandleRef blockControl, layerControl, styleControl, ltypeControl, viewControl, ucsControl,
        vportControl, appIdControl, dimStyleControl, vpEntHdrControl, dictionaryNamedObjects,
        modelSpaceBlock, paperSpaceBlock, currentLayer;
};

}  // namespace dwg
