#pragma once
// Full decoding of the simple entities and of the LAYER table entry from an object record.
#include <cstdint>
#include <vector>

#include "kit/dwg/DwgTypes.h"
#include "kit/dwg/ObjectRecord.h"

namespace dwg {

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

}  // namespace dwg
