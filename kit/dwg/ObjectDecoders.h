#pragma once
// Decoding of the non-graphical objects: table entries, block headers, dictionaries, layouts,
// extended data and xrecords.
#include <cstdint>
#include <vector>

#include "kit/dwg/DwgTypes.h"
#include "kit/dwg/ObjectRecord.h"

namespace dwg {

// The fields every table entry starts with.
struct TableEntryData {
    DwgText name;
    bool flag64 = false;
    int16_t xrefIndex = -1;
    bool xrefDependent = false;
};

// One variable of a dimension style, by its DXF group code.
struct DimValue {
    enum Kind { Int, Real, Text, Handle };
    int code = 0;
    Kind kind = Int;
    int64_t integer = 0;
    double real = 0;
    DwgText text;
    HandleRef handle;
};

struct DimStyleData : TableEntryData {
    std::vector<DimValue> values;
};

struct BlockHeaderData : TableEntryData {
    bool anonymous = false, hasAttributes = false, isXref = false, isOverlaid = false;
    Point3 base;
    DwgText xrefPath, description;
    int16_t insertUnits = 0;
    bool explodable = true;
    uint8_t scaling = 0;
    HandleRef blockEntity, firstEntity, lastEntity, endBlock, layout;
    std::vector<HandleRef> owned;   // 2004+: the block's entities in order
};

struct LtypeDash {
    double length = 0, xOffset = 0, yOffset = 0, scale = 1, rotation = 0;
    int16_t shapeCode = 0, shapeFlag = 0;   // shapeFlag 2: text, 4: shape
    HandleRef style;
    DwgText text;                             // text dashes: from the strings area
};

struct LtypeData : TableEntryData {
    DwgText description;
    double patternLength = 0;
    std::vector<LtypeDash> dashes;
};

struct StyleData : TableEntryData {
    bool vertical = false, shapeFile = false;
    double fixedHeight = 0, widthFactor = 1, oblique = 0, lastHeight = 0;
    uint8_t generation = 0;
    DwgText fontName, bigFontName;
};

struct VportData : TableEntryData {
    double viewHeight = 1, aspectRatio = 1, twist = 0, lensLength = 50, frontClip = 0, backClip = 0;
    Point2 viewCenter;
    Point3 target, direction{0, 0, 1};
    int16_t viewMode = 0;
    Point2 lowerLeft, upperRight{1, 1};
};

struct ViewData : TableEntryData {
    double height = 1, width = 1, twist = 0, lensLength = 50;
    Point2 center;
    Point3 target, direction{0, 0, 1};
};

struct UcsData : TableEntryData {
    Point3 origin, xAxis{1, 0, 0}, yAxis{0, 1, 0};
};

struct DictionaryData {
    int16_t cloning = 1;
    uint8_t hardOwner = 0;
    std::vector<DwgText> names;
    std::vector<HandleRef> items;
};

struct LayoutData {
    DwgText pageSetupName, printerConfig, paperSize, plotViewName, styleSheet;
    int16_t plotFlags = 0, paperUnits = 0, rotation = 0, plotType = 0, scaleType = 0;
    double margins[4] = {0, 0, 0, 0};   // left, bottom, right, top
    double paperWidth = 0, paperHeight = 0, scaleNumerator = 1, scaleDenominator = 1;
    Point2 plotOrigin, windowMin, windowMax;
    DwgText name;
    int32_t tabOrder = 0;
    int16_t flags = 0;
    Point2 limMin, limMax;
    Point3 insBase, extMin, extMax;
    double elevation = 0;
    HandleRef blockRecord, lastActiveViewport;
};

// One item of extended data or of an xrecord, by DXF group code.
struct DataItem {
    enum Kind : uint8_t { String, Real, Int, Point, Handle, Binary };
    int code = 0;
    Kind kind = String;
    DwgText text;
    double real = 0;
    int64_t integer = 0;
    Point3 point;
    std::vector<uint8_t> bytes;
};

// A table's control object: its entries in table order (block control: without the two spaces).
struct ControlData {
    std::vector<HandleRef> entries;
};

struct XrecordData {
    int16_t cloning = 1;
    std::vector<DataItem> items;
};

// Each decoder throws DwgError when its data is damaged.
TableEntryData decodeTableEntry(const ObjectRecord& o, Version v, uint16_t codePage);
// DIMSTYLE: every variable with its DXF group code, in stored order.
DimStyleData decodeDimStyle(const ObjectRecord& o, Version v, uint16_t codePage);
BlockHeaderData decodeBlockHeader(const ObjectRecord& o, Version v, uint16_t codePage);
// The strings area that follows the dashes (256 bytes before 2007; from 2007 on 512 bytes of
// UTF-16, present only when a dash is a text): each text dash gets the zero-terminated string at
// the place its shape code gives (a byte, from 2007 on a character index). A place outside the
// area gives an empty text. Throws DwgError when the area runs past the data.
void readLtypeStrings(BitReader& r, Version v, uint16_t codePage, std::vector<LtypeDash>& dashes);
LtypeData decodeLtype(const ObjectRecord& o, Version v, uint16_t codePage);
StyleData decodeStyle(const ObjectRecord& o, Version v, uint16_t codePage);
VportData decodeVport(const ObjectRecord& o, Version v, uint16_t codePage);
ViewData decodeView(const ObjectRecord& o, Version v, uint16_t codePage);
UcsData decodeUcs(const ObjectRecord& o, Version v, uint16_t codePage);
DictionaryData decodeDictionary(const ObjectRecord& o, Version v, uint16_t codePage);
LayoutData decodeLayout(const ObjectRecord& o, Version v, uint16_t codePage);
XrecordData decodeXrecord(const ObjectRecord& o, Version v, uint16_t codePage);
// The raw extended data items of one application block (codes 1000-1071). Strings before 2007 are
// in the drawing's code page, later ones UTF-16.
std::vector<DataItem> decodeExtendedData(const std::vector<uint8_t>& bytes, Version v, uint16_t codePage);
ControlData decodeControl(const ObjectRecord& o, Version v);

}  // namespace dwg
