#pragma once
// One object of the objects section: its common header, stream split and raw references.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kit/dwg/BitReader.h"
#include "kit/dwg/DwgTypes.h"

namespace dwg {

struct ExtendedData {
    HandleRef app;
    std::vector<uint8_t> bytes;   // raw items of this application
};

// Fixed object type codes used by the decoders.
namespace ObjectType {
enum : uint16_t {
    Text = 0x01, Attrib = 0x02, Attdef = 0x03, Block = 0x04, EndBlk = 0x05, SeqEnd = 0x06,
    Insert = 0x07, MInsert = 0x08, Vertex2d = 0x0A, Polyline2d = 0x0F, Polyline3d = 0x10,
    Arc = 0x11, Circle = 0x12, Line = 0x13, Point = 0x1B, Face3d = 0x1C, Solid = 0x1F,
    Viewport = 0x22, Ellipse = 0x23, Spline = 0x24, Dictionary = 0x2A, MText = 0x2C,
    BlockControl = 0x30, BlockHeader = 0x31, LayerControl = 0x32, Layer = 0x33,
    StyleControl = 0x34, Style = 0x35, LtypeControl = 0x38, Ltype = 0x39,
    ViewControl = 0x3C, UcsControl = 0x3E, VportControl = 0x40, AppIdControl = 0x42,
    DimStyleControl = 0x44, VpEntHdrControl = 0x46, Layout = 0x52, LwPolyline = 0x4D,
    Hatch = 0x4E, ProxyEntity = 0x1F2, ProxyObject = 0x1F3,
};
}

// True for the fixed type codes that denote entities.
bool isFixedEntityType(uint16_t type);

struct ObjectRecord {
    uint64_t handle = 0;          // as stored in the object
    uint64_t mapHandle = 0;       // as listed in the object map
    uint16_t type = 0;
    bool isEntity = false;
    size_t offset = 0;            // of the MS size within the objects buffer
    uint32_t size = 0;            // bytes after the MS size, not counting the CRC
    bool crcOk = false;

    // Bit ranges relative to 'body' (the bytes right after the MS size).
    const uint8_t* body = nullptr;
    size_t readable = 0;          // bytes of the buffer from 'body' on (the body, its CRC and what follows)
    size_t dataStartBit = 0;      // first bit after the common header
    size_t dataEndBit = 0;        // end of the data stream (string stream start if present)
    size_t stringStartBit = 0, stringEndBit = 0;   // 2007+ string stream, empty if none
    size_t handleStartBit = 0, handleEndBit = 0;

    std::vector<ExtendedData> eed;
    uint32_t numReactors = 0;
    bool xdicMissing = false;
    bool hasDsBinary = false;

    // Entity header
    bool hasGraphics = false;
    uint64_t graphicsSize = 0;
    size_t graphicsStartBit = 0;  // of the proxy graphics bytes within 'body' (not byte-aligned)
    uint8_t entMode = 0;          // 0 owner ref present, 1 paper space, 2 model space
    bool noLinks = true;
    bool byLayerLtype = false;    // R13-R14
    Color color;
    double ltypeScale = 1.0;
    uint8_t ltypeFlags = 0, plotStyleFlags = 0, materialFlags = 0, shadowFlags = 0;
    bool fullVisualStyle = false, faceVisualStyle = false, edgeVisualStyle = false;
    int16_t invisible = 0;
    uint8_t lineWeight = 0;

    // Common handle stream
    bool hasOwner = false;
    HandleRef owner;
    std::vector<HandleRef> reactors;
    HandleRef xdictionary;
    HandleRef layer, ltype, prevEntity, nextEntity, colorBook, material, plotStyle;
    size_t specificHandlesBit = 0;   // where type-specific handles begin

    // Back to a new record's state, keeping the room of the lists.
    void reset();

    // Readers positioned at the type-specific data, with the string stream wired for 2007+.
    struct Streams {
        BitReader data, strings, handles;
    };
    // The returned readers point into 'body'; the object must not move meanwhile.
    void openStreams(Version v, uint16_t codePage, Streams& s) const;
};

// Where the bytes the parse of the object at offset may look at end (its size, its CRC and a few bytes
// more for word loads), at most bufSize; bufSize when its size cannot be read.
size_t objectBytesEnd(const uint8_t* buf, size_t bufSize, size_t offset, Version v);

// Parses the object whose MS size starts at buf[offset]. classIsEntity[type - 500] is non-zero for
// the class types that are entities. Throws DwgError on damage; a CRC mismatch only clears crcOk.
ObjectRecord parseObject(const uint8_t* buf, size_t bufSize, size_t offset, Version v,
                         uint16_t codePage, const std::vector<uint8_t>& classIsEntity);
// The same into an existing record, whose lists keep their room. Without checkCrc the object's CRC is taken as
// good when present (its bytes passed a check of their own).
void parseObject(const uint8_t* buf, size_t bufSize, size_t offset, Version v, uint16_t codePage,
                 const std::vector<uint8_t>& classIsEntity, ObjectRecord& out, bool checkCrc = true);

}  // namespace dwg
