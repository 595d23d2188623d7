#pragma once
// Decoding of HATCH (and the hatch part shared by later fill entities): boundary loops, pattern
// definition lines, gradient and seed points.
#include <cstdint>
#include <vector>

#include "kit/dwg/DwgTypes.h"
#include "kit/dwg/ObjectRecord.h"

namespace dwg {

struct HatchEdge {
    uint8_t type = 1;   // 1 line, 2 circular arc, 3 elliptic arc, 4 spline
    Point2 p0, p1;      // line ends; arc centre (p0) and, for ellipses, the major axis end (p1)
    double radius = 0, ratio = 1, startAngle = 0, endAngle = 0;
    bool ccw = true;
    int32_t degree = 3;
    bool rational = false, periodic = false;
    std::vector<double> knots, weights;
    std::vector<Point2> controlPoints, fitPoints;
    Point2 startTangent, endTangent;
};

struct HatchLoop {
    int32_t flags = 0;
    bool closed = true, hasBulges = false;
    std::vector<Point2> points;
    std::vector<double> bulges;
    std::vector<HatchEdge> edges;
    std::vector<HandleRef> sources;
};

struct HatchPatternLine {
    double angle = 0;
    Point2 base, offset;
    std::vector<double> dashes;
};

struct HatchData {
    bool gradient = false, gradientOneColor = false;
    double gradientAngle = 0, gradientShift = 0, gradientTint = 0;
    std::vector<double> gradientValues;
    std::vector<uint32_t> gradientColors;   // RGB
    DwgText gradientName;
    double elevation = 0;
    Point3 extrusion{0, 0, 1};
    DwgText name;
    bool solidFill = false, associative = false;
    std::vector<HatchLoop> loops;
    int16_t style = 0, patternType = 1;
    double angle = 0, scale = 1;
    bool doubled = false;
    std::vector<HatchPatternLine> lines;
    std::vector<Point2> seeds;
};

// Throws DwgError when the data is damaged.
HatchData decodeHatch(const ObjectRecord& o, Version v, uint16_t codePage);

}  // namespace dwg
