#pragma once
// Full decoding of the simple entities and of the LAYER table entry from an object record.
#include <cstdint>
#include <vector>

#include "kit/dwg/DwgTypes.h"
#include "kit/dwg/ObjectRecord.h"

namespace dwg {

// A count read from the file, bounded by what the remaining bits could hold (minBitsEach per item).
size_t checkedCount(int32_t n, const BitReader& r, size_t minBitsEach);

struct LineData { Point3 start, end; double thickness = 0; Point3 extrusion{0, 0, 1}; };
struct CircleData { Point3 center; double radius = 0, thickness = 0; Point3 extrusion{0, 0, 1}; };
struct ArcData : CircleData { double startAngle = 0, endAngle = 0; };
struct PointData { Point3 position; double thickness = 0; Point3 extrusion{0, 0, 1}; double xAxisAngle = 0; };

struct TextData {
    double elevation = 0;
    Point2 insertion, alignment;
    Point3 extrusion{0, 0, 1};
    double thickness = 0, oblique = 0, rotation = 0, height = 0, widthFactor = 1;
    DwgText value;
    int16_t generation = 0, horizontalAlign = 0, verticalAlign = 0;
    HandleRef style;
};

struct LwPolylineData {
    int16_t flags = 0;
    double constWidth = 0, elevation = 0, thickness = 0;
    Point3 normal{0, 0, 1};
    std::vector<Point2> points;
    std::vector<double> bulges;
    std::vector<int32_t> vertexIds;
    std::vector<Point2> widths;   // start, end
    bool closed() const { return flags & 512; }
};

struct LayerData {
    DwgText name;
    bool frozen = false, on = true, frozenInNew = false, locked = false, plotting = true;
    int16_t lineWeight = 0;     // raw 5-bit lineweight index (2000+)
    int16_t xrefIndex = 0;
    bool xrefDependent = false;
    Color color;
    HandleRef xrefBlock, plotStyle, material, ltype;
};

// Each decoder throws DwgError when the record is of another type or its data is damaged.
LineData decodeLine(const ObjectRecord& o, Version v);
CircleData decodeCircle(const ObjectRecord& o, Version v);
ArcData decodeArc(const ObjectRecord& o, Version v);
PointData decodePoint(const ObjectRecord& o, Version v);
TextData decodeText(const ObjectRecord& o, Version v, uint16_t codePage);
LwPolylineData decodeLwPolyline(const ObjectRecord& o, Version v);
LayerData decodeLayer(const ObjectRecord& o, Version v, uint16_t codePage);

struct EllipseData { Point3 center, majorAxis{1, 0, 0}, extrusion{0, 0, 1}; double ratio = 1, start = 0, end = 6.283185307179586; };
struct RayData { Point3 point, vector{1, 0, 0}; };
// SOLID and TRACE (2D corners at an elevation) and 3DFACE (3D corners, invisible edges).
struct FaceData { Point3 corners[4]; double thickness = 0; Point3 extrusion{0, 0, 1}; int16_t invisible = 0; };

struct InsertData {
    Point3 position, scale{1, 1, 1}, extrusion{0, 0, 1};
    double rotation = 0;
    bool hasAttribs = false;
    int16_t columns = 1, rows = 1;
    double columnSpacing = 0, rowSpacing = 0;
    HandleRef block, seqend;
};

struct PolylineData {
    int16_t flags = 0, curveType = 0;
    double startWidth = 0, endWidth = 0, thickness = 0, elevation = 0;
    Point3 extrusion{0, 0, 1};
    int16_t m = 0, n = 0, mDensity = 0, nDensity = 0;   // mesh; pface: m vertices, n faces
    HandleRef seqend;
};

struct VertexData {
    uint8_t flags = 0;
    Point3 point;
    double startWidth = 0, endWidth = 0, bulge = 0, tangent = 0;
    int16_t indices[4] = {0, 0, 0, 0};   // face records
};

struct MTextData {
    Point3 insertion, extrusion{0, 0, 1}, xAxis{1, 0, 0};
    double rectWidth = 0, rectHeight = 0, textHeight = 0, extentsHeight = 0, extentsWidth = 0;
    int16_t attachment = 1, drawingDir = 1, lineSpacingStyle = 1;
    double lineSpacingFactor = 1;
    DwgText text;
    HandleRef style;
    // 2004+: 1 fill, 2 fill in the window colour, 16 frame (2018+)
    int32_t backgroundFlags = 0;
    double backgroundScale = 1.5;
    Color backgroundColor;
    // 2018+: 0 none, 1 static, 2 dynamic
    int16_t columnType = 0;
    double columnWidth = 0, columnGutter = 0;
    bool columnAutoHeight = false, columnFlowReversed = false;
    int32_t columnCount = 0;
    std::vector<double> columnHeights;
};

// ATTRIB and ATTDEF: the TEXT fields, then the attribute's own.
struct AttributeData : TextData {
    DwgText tag, prompt;
    int16_t fieldLength = 0;
    uint8_t flags = 0;
    bool lockPosition = false;
};

struct SplineData {
    int32_t scenario = 1, degree = 3;
    bool rational = false, closed = false, periodic = false;
    double fitTolerance = 0, knotTolerance = 0, controlTolerance = 0;
    Point3 startTangent, endTangent;
    std::vector<double> knots, weights;
    std::vector<Point3> controlPoints, fitPoints;
};

struct ViewportData {
    Point3 center, target, direction{0, 0, 1};
    double width = 0, height = 0, twist = 0, viewHeight = 0, lensLength = 50, frontClip = 0, backClip = 0, snapAngle = 0;
    Point2 viewCenter;
    int32_t statusFlags = 0;          // 0x10000: clipped by clipBoundary
    std::vector<HandleRef> frozenLayers;
    HandleRef clipBoundary;           // the entity of a non-rectangular clip
};

// Every DIMENSION kind, ARC_DIMENSION and LARGE_RADIAL_DIMENSION; points by their DXF group.
struct DimensionData {
    Point3 extrusion{0, 0, 1};
    Point3 pt10, pt11, pt12, pt13, pt14, pt15, pt16;
    uint8_t flags1 = 0, flags2 = 0;
    DwgText userText;
    double textRotation = 0, horizontalDir = 0, obliqueAngle = 0, rotation = 0, leaderLength = 0, measurement = 0;
    int16_t attachment = 5;
    HandleRef dimStyle, block;
};

struct LeaderData {
    int16_t annotationType = 3, pathType = 0;
    std::vector<Point3> points;
    Point3 extrusion{0, 0, 1}, xDirection{1, 0, 0};
    double boxHeight = 0, boxWidth = 0;
    bool arrowHead = true;
    HandleRef annotation, dimStyle;
};

struct ImageData {
    Point3 origin, u{1, 0, 0}, v{0, 1, 0};
    Point2 size;
    int16_t displayFlags = 0, clipType = 1;
    bool clipping = false, clipInverted = false;
    uint8_t brightness = 50, contrast = 50, fade = 0;
    std::vector<Point2> clip;
    HandleRef imageDef, reactor;
};

struct ToleranceData {
    Point3 position, direction{1, 0, 0}, extrusion{0, 0, 1};
    DwgText text;
    HandleRef dimStyle;
};

// One cell of a table before 2010: a text or a block.
struct TableCellData {
    int16_t type = 1;          // 1 text, 2 block
    HandleRef content;         // field of a text cell, block of a block cell
    double blockScale = 1;
};

// ACAD_TABLE: its grid and the text of every cell in row order (empty for cells without text);
// drawn through its block. Before 2010 also each cell's kind and block.
struct TableData {
    InsertData insert;
    Point3 direction{1, 0, 0};
    std::vector<double> columnWidths, rowHeights;
    bool hasCells = false;
    std::vector<DwgText> cellTexts;
    std::vector<TableCellData> cells;
    HandleRef tableStyle;
};

// MLINE: the base point, then each vertex with its direction and miter vectors (DXF 10, 11-13).
struct MLineData {
    double scale = 1;
    uint8_t justification = 0;
    int16_t openClosed = 1;
    Point3 base, extrusion{0, 0, 1};
    std::vector<Point3> vertices, directions, miters;
    std::vector<std::vector<std::vector<double>>> elementParams;   // per vertex, per element
    HandleRef style;
};

struct Ole2FrameData {
    int16_t flags = 0, mode = 0;
    std::vector<uint8_t> data;   // the OLE object as stored
};

Ole2FrameData decodeOle2Frame(const ObjectRecord& o, Version v);
MLineData decodeMLine(const ObjectRecord& o, Version v);
ToleranceData decodeTolerance(const ObjectRecord& o, Version v, uint16_t codePage);
// Before 2010: the grid and every cell (TableDecoder.cpp).
TableData decodeTable(const ObjectRecord& o, Version v, uint16_t codePage);
// 2010 on: the table content stored in the entity (TableContentDecoder.cpp).
TableData decodeTable2010(const ObjectRecord& o, Version v, uint16_t codePage);
// kind: the fixed type code (0x14-0x1A), or 0x100 for ARC_DIMENSION and 0x101 for LARGE_RADIAL_DIMENSION.
DimensionData decodeDimension(const ObjectRecord& o, Version v, uint16_t codePage, int kind);
LeaderData decodeLeader(const ObjectRecord& o, Version v);
ImageData decodeImage(const ObjectRecord& o, Version v);   // IMAGE and WIPEOUT
EllipseData decodeEllipse(const ObjectRecord& o, Version v);
RayData decodeRay(const ObjectRecord& o, Version v);          // RAY and XLINE
FaceData decodeSolid(const ObjectRecord& o, Version v);       // SOLID and TRACE
FaceData decodeFace3d(const ObjectRecord& o, Version v);
InsertData decodeInsert(const ObjectRecord& o, Version v);    // INSERT and MINSERT
// The scale of an INSERT (and of the block references that extend it): three doubles before 2000, then a
// 2-bit code for the common cases.
Point3 readInsertScale(BitReader& r, Version v);
PolylineData decodePolyline(const ObjectRecord& o, Version v);   // 2D, 3D, pface and mesh
VertexData decodeVertex(const ObjectRecord& o, Version v);    // every vertex kind
MTextData decodeMText(const ObjectRecord& o, Version v, uint16_t codePage);
AttributeData decodeAttribute(const ObjectRecord& o, Version v, uint16_t codePage);   // ATTRIB, ATTDEF
SplineData decodeSpline(const ObjectRecord& o, Version v);
ViewportData decodeViewport(const ObjectRecord& o, Version v);

}  // namespace dwg
