/*
 * Turns the bit stream of one hatch object into a HatchData. decodeHatch opens the object's
 * streams and walks the data stream once in stored order, so a read that is dropped or moved
 * shifts everything after it. A boundary loop is either a polyline or a list of edges taken from
 * readEdge. Source handles are only counted during the walk and are fetched from the handle stream
 * at the end.
 */
#include "kit/dwg/HatchDecoder.h"

#include <string>

namespace dwg {
namespace {

// Bounds a stored count by the bits still unread, so a damaged count throws before memory is
// reserved for it. With 1000 bits left and 128 per point, 7 passes and 8 throws.
size_t checkedCount(int64_t n, const BitReader& r, size_t minBitsEach) {
    if (n < 0 || static_cast<uint64_t>(n) > r.bitsLeft() / minBitsEach)
        throw DwgError("hatch count " + std::to_string(n) + " exceeds the object data");
    return static_cast<size_t>(n);
}

HatchEdge readEdge(BitReader& r, Version v) {
    HatchEdge e;
    e.type = r.RC();
    switch (e.type) {
        case 1:
            e.p0 = r.twoRD();
            e.p1 = r.twoRD();
            break;
        case 2:
            e.p0 = r.twoRD();
            e.radius = r.BD();
            e.startAngle = r.BD();
            e.endAngle = r.BD();
            e.ccw = r.B();
            break;
        case 3:
            e.p0 = r.twoRD();
            e.p1 = r.twoRD();
            e.ratio = r.BD();
            e.startAngle = r.BD();
            e.endAngle = r.BD();
            e.ccw = r.B();
            break;
        case 4: {
            e.degree = r.BL();
            e.rational = r.B();
            e.periodic = r.B();
            size_t knots = checkedCount(r.BL(), r, 2);
            size_t ctrl = checkedCount(r.BL(), r, 4);
            for (size_t i = 0; i < knots; ++i) e.knots.push_back(r.BD());
            for (size_t i = 0; i < ctrl; ++i) {
                e.controlPoints.push_back(r.twoRD());
                // Weights are interleaved with the points, so weights[i] belongs to
                // controlPoints[i]; a non-rational spline leaves weights empty.
                if (e.rational) e.weights.push_back(r.BD());
            }
            if (v >= Version::R2010) {
                size_t fit = checkedCount(r.BL(), r, 128);
                for (size_t i = 0; i < fit; ++i) e.fitPoints.push_back(r.twoRD());
                // The tangents are stored only when there are fit points.
                if (fit > 0) {
                    e.startTangent = r.twoRD();
                    e.endTangent = r.twoRD();
                }
            }
            break;
        }
        default: throw DwgError("unknown hatch edge type " + std::to_string(e.type));
    }
    return e;
}

}  // namespace

HatchData decodeHatch(const ObjectRecord& o, Version v, uint16_t codePage) {
    // Numbers from 500 up are assigned by the file's own class list, so the number alone cannot
    // rule them out here.
    if (o.type != ObjectType::Hatch && o.type < 500) throw DwgError("object is not a HATCH");
    ObjectRecord::Streams s;
    o.openStreams(v, codePage, s);
    BitReader& r = s.data;
    HatchData d;
    if (v >= Version::R2004) {
        d.gradient = r.BL() != 0;
        r.BL();
        d.gradientAngle = r.BD();
        d.gradientShift = r.BD();
        d.gradientOneColor = r.BL() != 0;
        d.gradientTint = r.BD();
        size_t colors = checkedCount(r.BL(), r, 40);
        for (size_t i = 0; i < colors; ++i) {
            d.gradientValues.push_back(r.BD());
            r.BS();
            // Keeps the low 24 bits: 0xC2FF8000 becomes 0xFF8000.
            d.gradientColors.push_back(static_cast<uint32_t>(r.BL()) & 0xFFFFFF);
            r.RC();
        }
        d.gradientName = r.TV();
    }
    d.elevation = r.BD();
    d.extrusion = r.threeBD();
    d.name = r.TV();
    d.solidFill = r.B();
    d.associative = r.B();
    size_t numLoops = checkedCount(r.BL(), r, 8);
    bool anyDerived = false;
    d.loops.resize(numLoops);
    for (auto& loop : d.loops) {
        loop.flags = r.BL();
        if (loop.flags & 4) anyDerived = true;
        // Bit 2 selects the polyline form; without it the loop is a list of typed edges.
        if (!(loop.flags & 2)) {
            size_t n = checkedCount(r.BL(), r, 8);
            for (size_t i = 0; i < n; ++i) loop.edges.push_back(readEdge(r, v));
        } else {
            loop.hasBulges = r.B();
            loop.closed = r.B();
            size_t n = checkedCount(r.BL(), r, 128);
            for (size_t i = 0; i < n; ++i) {
                loop.points.push_back(r.twoRD());
                if (loop.hasBulges) loop.bulges.push_back(r.BD());
            }
        }
        // The count is in the data stream but the handles are not, hence the check against
        // s.handles. The slots are sized now and filled by the last loop.
        size_t sources = checkedCount(r.BL(), s.handles, 8);
        loop.sources.resize(sources);
    }
    d.style = r.BS();
    d.patternType = r.BS();
    if (!d.solidFill) {
        d.angle = r.BD();
        d.scale = r.BD();
        d.doubled = r.B();
        size_t n = checkedCount(r.BS(), r, 8);
        d.lines.resize(n);
        for (auto& line : d.lines) {
            line.angle = r.BD();
            line.base = r.twoBD();
            line.offset = r.twoBD();
            size_t dashes = checkedCount(r.BS(), r, 2);
            for (size_t i = 0; i < dashes; ++i) line.dashes.push_back(r.BD());
        }
    }
    // Present only if some loop had flag bit 4; without this read the seed count would start at
    // the wrong bit.
    if (anyDerived) r.BD();   // pixel size
    size_t seeds = checkedCount(r.BL(), r, 128);
    for (size_t i = 0; i < seeds; ++i) d.seeds.push_back(r.twoRD());
    // Handles are stored in loop order, so this must visit the loops in the order they were read.
    for (auto& loop : d.loops)
        for (auto& h : loop.sources) h = s.handles.H();
    return d;
}

}  // namespace dwg
