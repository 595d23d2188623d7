/*
 * Turns parsed object records into plain structs of entity and layer data. Each call opens its own
 * data and handle streams from the record, reads the fields in stored order with branches on the
 * file version, and returns the struct by value; nothing is kept between calls. The streams carry
 * no field marks, so values that are not wanted must still be read: one read too many or too few
 * shifts everything after it. checkedCount bounds list counts by the bits left, so an impossible
 * count throws DwgError before a list is sized from it.
 */
#include "kit/dwg/EntityDecoders.h"

#include <string>

namespace dwg {
namespace {

// Runs before the streams are opened. The bits of another object type could decode into plausible
// but meaningless values, so a wrong record has to be refused by its type code.
void expectType(const ObjectRecord& o, uint16_t type, const char* name) {
    if (o.type != type) throw DwgError(std::string("object is not a ") + name);
}

}  // namespace

// minBitsEach is the least one element can occupy and must not be 0. With 100 bits left and 2 bits
// each, 50 passes and 51 throws. Too high a minimum would refuse valid objects, a low one only
// makes the check looser.
size_t checkedCount(int32_t n, const BitReader& r, size_t minBitsEach) {
    // The sign is tested first because the cast would turn -1 into a huge count.
    if (n < 0 || static_cast<size_t>(n) > r.bitsLeft() / minBitsEach)
        throw DwgError("count " + std::to_string(n) + " exceeds the object data");
    return static_cast<size_t>(n);
}

LineData decodeLine(const ObjectRecord& o, Version v) {
    expectType(o, ObjectType::Line, "LINE");
    ObjectRecord::Streams s;
    o.openStreams(v, 0, s);
    BitReader& r = s.data;
    LineData d;
    if (v <= Version::R14) {
        d.start = r.threeBD();
        d.end = r.threeBD();
    } else {
        // From R2000 on the axes are interleaved, start before end, because each end coordinate is
        // coded against the start's. For a line from (0, 5) to (9, 5) the end's y is just the
        // short code for "same as the default". With zIsZero set neither z is stored and both stay
        // 0.
        bool zIsZero = r.B();
        d.start.x = r.RD();
        d.end.x = r.DD(d.start.x);
        d.start.y = r.RD();
        d.end.y = r.DD(d.start.y);
        if (!zIsZero) {
            d.start.z = r.RD();
            d.end.z = r.DD(d.start.z);
        }
    }
    d.thickness = r.BT();
    d.extrusion = r.BE();
    return d;
}

// Circles and arcs begin with the same fields. An arc passes its ArcData as the CircleData it
// extends and then reads its two angles from where this stops.
static void readCircleBody(BitReader& r, CircleData& d) {
    d.center = r.threeBD();
    d.radius = r.BD();
    d.thickness = r.BT();
    d.extrusion = r.BE();
}

CircleData decodeCircle(const ObjectRecord& o, Version v) {
    expectType(o, ObjectType::Circle, "CIRCLE");
    ObjectRecord::Streams s;
    o.openStreams(v, 0, s);
    CircleData d;
    readCircleBody(s.data, d);
    return d;
}

ArcData decodeArc(const ObjectRecord& o, Version v) {
    expectType(o, ObjectType::Arc, "ARC");
    ObjectRecord::Streams s;
    o.openStreams(v, 0, s);
    ArcData d;
    readCircleBody(s.data, d);
    d.startAngle = s.data.BD();
    d.endAngle = s.data.BD();
    return d;
}

PointData decodePoint(const ObjectRecord& o, Version v) {
    expectType(o, ObjectType::Point, "POINT");
    ObjectRecord::Streams s;
    o.openStreams(v, 0, s);
    PointData d;
    d.position = s.data.threeBD();
    d.thickness = s.data.BT();
    d.extrusion = s.data.BE();
    d.xAxisAngle = s.data.BD();
    return d;
}

// Serves TEXT and the attributes, which go on reading the same data stream where this stops. The
// style is left to the caller because it lies in the handle stream.
static void readTextBody(BitReader& r, Version v, TextData& d) {
    if (v <= Version::R14) {
        d.elevation = r.BD();
        d.insertion = r.twoRD();
        d.alignment = r.twoRD();
        d.extrusion = r.threeBD();
        d.thickness = r.BD();
        d.oblique = r.BD();
        d.rotation = r.BD();
        d.height = r.BD();
        d.widthFactor = r.BD();
        d.value = r.TV();
        d.generation = r.BS();
        d.horizontalAlign = r.BS();
        d.verticalAlign = r.BS();
    } else {
        // A set bit means the field is absent and keeps the default of TextData. With flags 0xFD
        // the alignment is the only optional field stored, so the reads are insertion, alignment,
        // extrusion, thickness, height and value. The insertion must come before the alignment,
        // which is coded against it.
        uint8_t flags = r.RC();
        if (!(flags & 0x01)) d.elevation = r.RD();
        d.insertion = r.twoRD();
        if (!(flags & 0x02)) d.alignment = r.twoDD(d.insertion);
        d.extrusion = r.BE();
        d.thickness = r.BT();
        if (!(flags & 0x04)) d.oblique = r.RD();
        if (!(flags & 0x08)) d.rotation = r.RD();
        d.height = r.RD();
        if (!(flags & 0x10)) d.widthFactor = r.RD();
        d.value = r.TV();
        if (!(flags & 0x20)) d.generation = r.BS();
        if (!(flags & 0x40)) d.horizontalAlign = r.BS();
        if (!(flags & 0x80)) d.verticalAlign = r.BS();
    }
}

TextData decodeText(const ObjectRecord& o, Version v, uint16_t codePage) {
    expectType(o, ObjectType::Text, "TEXT");
    ObjectRecord::Streams s;
    o.openStreams(v, codePage, s);
    TextData d;
    readTextBody(s.data, v, d);
    d.style = s.handles.H();
    return d;
}

// The record's type is not checked here, so the caller must have chosen this decoder for it.
LwPolylineData decodeLwPolyline(const ObjectRecord& o, Version v) {
    ObjectRecord::Streams s;
    o.openStreams(v, 0, s);
    BitReader& r = s.data;
    LwPolylineData d;
    d.flags = r.BS();
    // Unlike the flags of a text, a set bit here means the value is present. The values are stored
    // as width, elevation, thickness and normal, which is not the order of their bits.
    if (d.flags & 4) d.constWidth = r.BD();
    if (d.flags & 8) d.elevation = r.BD();
    if (d.flags & 2) d.thickness = r.BD();
    if (d.flags & 1) d.normal = r.threeBD();
    // The counts stand together ahead of the lists, and the lists follow in the same order. The
    // minimums are lower bounds: 2 bits for a bulge or an id, 4 for a pair of widths, and a loose
    // 2 for a point.
    size_t numPoints = checkedCount(r.BL(), r, 2);
    size_t numBulges = (d.flags & 16) ? checkedCount(r.BL(), r, 2) : 0;
    size_t numIds = (v >= Version::R2010 && (d.flags & 1024)) ? checkedCount(r.BL(), r, 2) : 0;
    size_t numWidths = (d.flags & 32) ? checkedCount(r.BL(), r, 4) : 0;
    d.points.reserve(numPoints);
    for (size_t i = 0; i < numPoints; ++i) {
        // The first point has no predecessor to be coded against, so it is stored raw, as R13 and
        // R14 store every point. Later ones take the previous point's coordinates as defaults, so
        // they can only be decoded in order.
        if (v <= Version::R14 || i == 0) {
            d.points.push_back(r.twoRD());
        } else {
            const Point2& prev = d.points.back();
            Point2 p;
            p.x = r.DD(prev.x);
            p.y = r.DD(prev.y);
            d.points.push_back(p);
        }
    }
    for (size_t i = 0; i < numBulges; ++i) d.bulges.push_back(r.BD());
    for (size_t i = 0; i < numIds; ++i) d.vertexIds.push_back(r.BL());
    for (size_t i = 0; i < numWidths; ++i) d.widths.push_back(r.twoBD());
    return d;
}

LayerData decodeLayer(const ObjectRecord& o, Version v, uint16_t codePage) {
    expectType(o, ObjectType::Layer, "LAYER");
    ObjectRecord::Streams s;
    o.openStreams(v, codePage, s);
    BitReader& r = s.data;
    LayerData d;
    d.name = r.TV();
    r.B();   // 64-flag
    // Stored one higher than the index, so a stored 0 becomes -1. From R2007 on nothing is read
    // here and the default stays.
    if (v < Version::R2007) d.xrefIndex = static_cast<int16_t>(r.BS() - 1);
    d.xrefDependent = r.B();
    if (v <= Version::R14) {
        d.frozen = r.B();
        d.on = !r.B();   // stored as an "off" bit, like bit 2 of the later flags
        d.frozenInNew = r.B();
        d.locked = r.B();
    } else {
        // One packed word replaces the four separate bits and adds plotting and the line weight.
        // The value 0x70 gives a layer that is on, not frozen and plotted, with lineWeight (0x70 &
        // 0x03E0) >> 5 = 3. That weight is a five-bit code from 0 to 31, not a width.
        int16_t values = r.BS();
        d.frozen = values & 1;
        d.on = !(values & 2);
        d.frozenInNew = values & 4;
        d.locked = values & 8;
        d.plotting = values & 16;
        d.lineWeight = static_cast<int16_t>((values & 0x03E0) >> 5);
    }
    d.color = r.CMC();
    // A negative colour index also marks the layer as off: -7 becomes colour 7 with the layer off.
    // A positive one does not turn on a layer that the flags above switched off.
    if (d.color.index < 0) {
        d.on = false;
        d.color.index = static_cast<int16_t>(-d.color.index);
    }
    BitReader& h = s.handles;
    // The handles are told apart only by their order. If the plot style were not read from R2000
    // on, its handle would be taken for the line type.
    d.xrefBlock = h.H();
    if (v >= Version::R2000) d.plotStyle = h.H();
    if (v >= Version::R2007) d.material = h.H();
    d.ltype = h.H();
    return d;
}

}  // namespace dwg

namespace dwg {
namespace {

// Decoders that read no text leave codePage at 0.
ObjectRecord::Streams openAll(const ObjectRecord& o, Version v, uint16_t codePage = 0) {
    ObjectRecord::Streams s;
    o.openStreams(v, codePage, s);
    return s;
}

// R13-R2000 store the first and last owned entity; 2004+ a counted list. Both are skipped here:
// owned entities name their owner themselves.
void skipOwnedHandles(BitReader& h, Version v, size_t owned) {
    // Up to R2000 the two handles are read whatever owned says; ownedCount gives 0 for these
    // versions.
    if (v <= Version::R2000) {
        h.H();
        h.H();
    } else {
        for (size_t i = 0; i < owned; ++i) h.H();
    }
}

// The count is in the data stream but the handles it counts are in the other one, so it is checked
// against handles. A handle takes at least 8 bits, for its code and its byte count. Before R2004
// no count is stored and nothing is read.
size_t ownedCount(BitReader& r, const BitReader& handles, Version v) {
    return v >= Version::R2004 ? checkedCount(r.BL(), handles, 8) : 0;
}

}  // namespace

EllipseData decodeEllipse(const ObjectRecord& o, Version v) {
    expectType(o, ObjectType::Ellipse, "ELLIPSE");
    auto s = openAll(o, v);
    EllipseData d;
    d.center = s.data.threeBD();
    d.majorAxis = s.data.threeBD();
    // A full three-value extrusion in every version, not the BE form that lines and circles use.
    d.extrusion = s.data.threeBD();
    d.ratio = s.data.BD();
    d.start = s.data.BD();
    d.end = s.data.BD();
    return d;
}

RayData decodeRay(const ObjectRecord& o, Version v) {
    // Both types share one layout; the result does not say which it was, so a caller that cares
    // must look at o.type.
    if (o.type != 0x28 && o.type != 0x29) throw DwgError("object is not a RAY or XLINE");
    auto s = openAll(o, v);
    RayData d;
    d.point = s.data.threeBD();
    d.vector = s.data.threeBD();
    return d;
}

FaceData decodeSolid(const ObjectRecord& o, Version v) {
    if (o.type != ObjectType::Solid && o.type != 0x20) throw DwgError("object is not a SOLID or TRACE");
    auto s = openAll(o, v);
    BitReader& r = s.data;
    FaceData d;
    d.thickness = r.BT();
    // A single elevation is stored for the whole figure, and the corners themselves hold only x
    // and y.
    double z = r.BD();
    for (auto& c : d.corners) {
        Point2 p = r.twoRD();
        c = {p.x, p.y, z};
    }
    d.extrusion = r.BE();
    return d;
}

FaceData decodeFace3d(const ObjectRecord& o, Version v) {
    expectType(o, ObjectType::Face3d, "3DFACE");
    auto s = openAll(o, v);
    BitReader& r = s.data;
    FaceData d;
    if (v <= Version::R14) {
        for (auto& c : d.corners) c = r.threeBD();
        d.invisible = r.BS();
    } else {
        // Both bits come first because they decide what is stored later: noFlags drops the edge
        // flags at the end, zIsZero drops only the first corner's z.
        bool noFlags = r.B();
        bool zIsZero = r.B();
        d.corners[0].x = r.RD();
        d.corners[0].y = r.RD();
        if (!zIsZero) d.corners[0].z = r.RD();
        // Each corner is coded against the one before it, not against the first, so the order
        // matters. Their z is still coded when zIsZero is set, starting from the first corner's 0.
        for (int i = 1; i < 4; ++i) d.corners[i] = r.threeDD(d.corners[i - 1]);
        if (!noFlags) d.invisible = r.BS();
    }
    return d;
}

Point3 readInsertScale(BitReader& r, Version v) {
    if (v <= Version::R14) return r.threeBD();
    Point3 scale{1, 1, 1};
    // Selector 3 stores nothing and leaves (1, 1, 1), 2 stores one factor for all axes, 1 keeps x
    // at 1 and codes y and z against 1, and 0 stores x and codes the other two against it. With
    // selector 0 and a scale of (2, 2, 3), y falls back on 2 and z is spelled out.
    switch (r.BB()) {
        case 3: break;
        case 1: scale.y = r.DD(1); scale.z = r.DD(1); break;
        case 2: scale.x = scale.y = scale.z = r.RD(); break;
        default: scale.x = r.RD(); scale.y = r.DD(scale.x); scale.z = r.DD(scale.x); break;
    }
    return scale;
}

InsertData decodeInsert(const ObjectRecord& o, Version v) {
    if (o.type != ObjectType::Insert && o.type != ObjectType::MInsert) throw DwgError("object is not an INSERT");
    auto s = openAll(o, v);
    BitReader& r = s.data;
    InsertData d;
    d.position = r.threeBD();
    d.scale = readInsertScale(r, v);
    d.rotation = r.BD();
    d.extrusion = r.threeBD();
    d.hasAttribs = r.B();
    // Has to be read here, ahead of the MINSERT grid, although the handles it counts are skipped
    // further down.
    size_t owned = d.hasAttribs ? ownedCount(r, s.handles, v) : 0;
    if (o.type == ObjectType::MInsert) {
        d.columns = r.BS();
        d.rows = r.BS();
        d.columnSpacing = r.BD();
        d.rowSpacing = r.BD();
    }
    d.block = s.handles.H();
    // The owned handles lie between the block and seqend and must be passed to reach the latter.
    // Without attributes neither is stored, and seqend keeps its default.
    if (d.hasAttribs) {
        skipOwnedHandles(s.handles, v, owned);
        d.seqend = s.handles.H();
    }
    return d;
}

PolylineData decodePolyline(const ObjectRecord& o, Version v) {
    auto s = openAll(o, v);
    BitReader& r = s.data;
    PolylineData d;
    switch (o.type) {
        case ObjectType::Polyline2d:
            d.flags = r.BS();
            d.curveType = r.BS();
            d.startWidth = r.BD();
            d.endWidth = r.BD();
            d.thickness = r.BT();
            d.elevation = r.BD();
            d.extrusion = r.BE();
            break;
        case ObjectType::Polyline3d: {
            uint8_t curve = r.RC();
            uint8_t closed = r.RC();
            // Rebuilds from two bytes the kind of flags word that the 2D polyline stores: 8 in any
            // case, 1 when closed, 4 when curved. With curve 1 and closed 1 this gives 8 | 1 | 4 =
            // 13, and curveType 5.
            d.flags = int16_t(8 | (closed & 1) | ((curve & 3) ? 4 : 0));
            d.curveType = (curve & 1) ? 5 : (curve & 2) ? 6 : 0;
            break;
        }
        case 0x1D:   // polyface mesh
            // The type code alone tells that this is a polyface mesh, so the fact is put into
            // flags, as bit 16 is for the polygon mesh below.
            d.flags = 64;
            d.m = r.BS();
            d.n = r.BS();
            break;
        case 0x1E:   // polygon mesh
            d.flags = int16_t(r.BS() | 16);
            d.curveType = r.BS();
            d.m = r.BS();
            d.n = r.BS();
            d.mDensity = r.BS();
            d.nDensity = r.BS();
            break;
        default: throw DwgError("object is not a POLYLINE");
    }
    // The layouts differ only up to here; the owned vertices and the closing handle follow alike
    // for each of them.
    size_t owned = ownedCount(r, s.handles, v);
    skipOwnedHandles(s.handles, v, owned);
    d.seqend = s.handles.H();
    return d;
}

VertexData decodeVertex(const ObjectRecord& o, Version v) {
    auto s = openAll(o, v);
    BitReader& r = s.data;
    VertexData d;
    switch (o.type) {
        case ObjectType::Vertex2d:
            d.flags = r.RC();
            d.point = r.threeBD();
            d.startWidth = r.BD();
            // A negative start width stands for equal widths: -2.5 means 2.5 at both ends, with no
            // end width stored. Reading one anyway would consume the bulge.
            if (d.startWidth < 0) d.startWidth = d.endWidth = -d.startWidth;
            else d.endWidth = r.BD();
            d.bulge = r.BD();
            // From R2010 on another value stands between bulge and tangent; it is dropped, but
            // must be passed.
            if (v >= Version::R2010) r.BL();
            d.tangent = r.BD();
            break;
        case 0x0B: case 0x0C: case 0x0D:
            d.flags = r.RC();
            d.point = r.threeBD();
            break;
        case 0x0E:
            // This type stores neither a flags byte nor a point: 128 is supplied here, and point
            // keeps its default.
            d.flags = 128;
            for (auto& i : d.indices) i = r.BS();
            break;
        default: throw DwgError("object is not a VERTEX");
    }
    return d;
}

MTextData decodeMText(const ObjectRecord& o, Version v, uint16_t codePage) {
    expectType(o, ObjectType::MText, "MTEXT");
    auto s = openAll(o, v, codePage);
    BitReader& r = s.data;
    MTextData d;
    d.insertion = r.threeBD();
    d.extrusion = r.threeBD();
    d.xAxis = r.threeBD();
    d.rectWidth = r.BD();
    if (v >= Version::R2007) d.rectHeight = r.BD();
    d.textHeight = r.BD();
    d.attachment = r.BS();
    d.drawingDir = r.BS();
    d.extentsHeight = r.BD();
    d.extentsWidth = r.BD();
    d.text = r.TV();
    if (v >= Version::R2000) {
        d.lineSpacingStyle = r.BS();
        d.lineSpacingFactor = r.BD();
        r.B();
    }
    d.style = s.handles.H();
    if (v >= Version::R2004) {
        d.backgroundFlags = r.BL();
        // Scale, colour and transparency are stored only if one of these bits asks for them. Bit
        // 16 counts from R2018 on; honouring it in an older file would read three fields that are
        // not there.
        if ((d.backgroundFlags & 1) || (v >= Version::R2018 && (d.backgroundFlags & 16))) {
            d.backgroundScale = r.BD();
            d.backgroundColor = r.CMC();
            r.BL();  // transparency
        }
    }
    // The version is tested first so that older files give up no bit. The copied placement is
    // dropped, since the fields above already hold it, but it must be read to reach the columns.
    if (v >= Version::R2018 && r.B()) {  // not annotative: the columns follow a copy of the placement
        r.BS();                           // version
        r.B();                            // default flag
        r.BL();                           // attachment
        r.threeBD();                      // x axis
        r.threeBD();                      // insertion point
        for (int i = 0; i < 4; ++i) r.BD();  // rectangle and extents
        d.columnType = r.BS();
        if (d.columnType != 0) {
            d.columnCount = r.BL();
            d.columnWidth = r.BD();
            d.columnGutter = r.BD();
            d.columnAutoHeight = r.B();
            d.columnFlowReversed = r.B();
            // Heights are stored one per column, and only for type 2 without automatic height. The
            // count is checked here because this is where it drives a loop.
            if (!d.columnAutoHeight && d.columnType == 2)
                for (size_t i = 0, n = checkedCount(d.columnCount, r, 2); i < n; ++i) d.columnHeights.push_back(r.BD());
        }
    }
    return d;
}

AttributeData decodeAttribute(const ObjectRecord& o, Version v, uint16_t codePage) {
    if (o.type != ObjectType::Attrib && o.type != ObjectType::Attdef) throw DwgError("object is not an ATTRIB");
    auto s = openAll(o, v, codePage);
    BitReader& r = s.data;
    AttributeData d;
    // AttributeData extends TextData, so the shared text fields are filled in place and the
    // attribute's own fields follow in the same stream.
    readTextBody(r, v, d);
    d.style = s.handles.H();
    if (v >= Version::R2010) r.RC();   // version
    if (v >= Version::R2018) {
        uint8_t kind = r.RC();
        // Only kinds 0 and 1 go on with the fields read below; for another kind they would be
        // misread.
        if (kind > 1) throw DwgError("multi-line attributes are not decoded");
    }
    d.tag = r.TV();
    d.fieldLength = r.BS();
    d.flags = r.RC();
    if (v >= Version::R2007) d.lockPosition = r.B();
    if (o.type == ObjectType::Attdef) {
        if (v >= Version::R2010) r.RC();
        d.prompt = r.TV();
    }
    return d;
}

SplineData decodeSpline(const ObjectRecord& o, Version v) {
    expectType(o, ObjectType::Spline, "SPLINE");
    auto s = openAll(o, v);
    BitReader& r = s.data;
    SplineData d;
    d.scenario = r.BL();
    if (v >= Version::R2013) {
        // From R2013 on the scenario is worked out again from two more fields: bit 1 of flags1
        // selects fit points (2), otherwise control points (1), and knotParam 15 forces 1. So
        // flags1 1 gives 2 with knotParam 0, but 1 with knotParam 15. The scenario stored before
        // them is overwritten, yet had to be read.
        int32_t flags1 = r.BL();
        int32_t knotParam = r.BL();
        d.scenario = (flags1 & 1) ? 2 : 1;
        if (knotParam == 15) d.scenario = 1;
    }
    d.degree = r.BL();
    size_t numKnots = 0, numCtrl = 0, numFit = 0;
    bool weighted = false;
    if (d.scenario == 2) {
        d.fitTolerance = r.BD();
        d.startTangent = r.threeBD();
        d.endTangent = r.threeBD();
        // A point is three values of at least 2 bits each, hence 6.
        numFit = checkedCount(r.BL(), r, 6);
    } else if (d.scenario == 1) {
        d.rational = r.B();
        d.closed = r.B();
        d.periodic = r.B();
        d.knotTolerance = r.BD();
        d.controlTolerance = r.BD();
        numKnots = checkedCount(r.BL(), r, 2);
        numCtrl = checkedCount(r.BL(), r, 6);
        weighted = r.B();
    } else {
        throw DwgError("unknown spline scenario " + std::to_string(d.scenario));
    }
    for (size_t i = 0; i < numKnots; ++i) d.knots.push_back(r.BD());
    for (size_t i = 0; i < numCtrl; ++i) {
        d.controlPoints.push_back(r.threeBD());
        // Each weight directly follows its control point, so weights is either empty or parallel
        // to controlPoints.
        if (weighted) d.weights.push_back(r.BD());
    }
    for (size_t i = 0; i < numFit; ++i) d.fitPoints.push_back(r.threeBD());
    return d;
}

ViewportData decodeViewport(const ObjectRecord& o, Version v) {
    expectType(o, ObjectType::Viewport, "VIEWPORT");
    auto s = openAll(o, v);
    BitReader& r = s.data;
    ViewportData d;
    d.center = r.threeBD();
    d.width = r.BD();
    d.height = r.BD();
    // R13 and R14 viewports yield only the centre and the size; the other fields keep their
    // defaults.
    if (v >= Version::R2000) {
        d.target = r.threeBD();
        d.direction = r.threeBD();
        d.twist = r.BD();
        d.viewHeight = r.BD();
        d.lensLength = r.BD();
        d.frontClip = r.BD();
        d.backClip = r.BD();
        d.snapAngle = r.BD();
        d.viewCenter = r.twoRD();
        r.twoRD();
        r.twoRD();
        r.twoRD();
        r.BS();
        if (v >= Version::R2007) r.BS();
        int32_t frozen = r.BL();
        d.statusFlags = r.BL();
        // The rest of the data (plot style, UCS, shading) is not modelled; the references are in
        // their own stream: frozen layers, then the clip boundary.
        BitReader& h = s.handles;
        // The count came from the data stream, but the layers are handles, so it is measured
        // against h and not r.
        size_t n = checkedCount(frozen, h, 8);
        d.frozenLayers.reserve(n);
        for (size_t i = 0; i < n; ++i) d.frozenLayers.push_back(h.H());
        d.clipBoundary = h.H();
    }
    return d;
}

}  // namespace dwg

namespace dwg {

// kind, not o.type, selects the layout and the two are not compared, so the caller must pass the
// kind that fits the record. The fields up to pt12 are common to all kinds; after them each kind
// has its own order of points.
DimensionData decodeDimension(const ObjectRecord& o, Version v, uint16_t codePage, int kind) {
    auto s = openAll(o, v, codePage);
    BitReader& r = s.data;
    DimensionData d;
    if (v >= Version::R2010) r.RC();
    d.extrusion = r.threeBD();
    Point2 mid = r.twoRD();
    // The points stored with x and y only, which are pt11, pt12 and, for kind 0x18, pt16, take
    // this one elevation as their z.
    double elevation = r.BD();
    d.pt11 = {mid.x, mid.y, elevation};
    d.flags1 = r.RC();
    d.userText = r.TV();
    d.textRotation = r.BD();
    d.horizontalDir = r.BD();
    r.BD();   // block insertion scale and rotation: always identity in practice
    r.BD();
    r.BD();
    r.BD();
    if (v >= Version::R2000) {
        d.attachment = r.BS();
        r.BS();
        r.BD();
        d.measurement = r.BD();
    }
    if (v >= Version::R2007) {
        r.B();
        r.B();
        r.B();
    }
    Point2 p12 = r.twoRD();
    d.pt12 = {p12.x, p12.y, elevation};
    switch (kind) {
        case 0x14:   // ordinate
            d.pt10 = r.threeBD();
            d.pt13 = r.threeBD();
            d.pt14 = r.threeBD();
            d.flags2 = r.RC();
            break;
        case 0x15:   // linear
        case 0x16:   // aligned
            d.pt13 = r.threeBD();
            d.pt14 = r.threeBD();
            d.pt10 = r.threeBD();
            d.obliqueAngle = r.BD();
            // The only difference between the two layouts: an aligned dimension ends with the
            // oblique angle.
            if (kind == 0x15) d.rotation = r.BD();
            break;
        case 0x17:   // angular 3-point
            d.pt10 = r.threeBD();
            d.pt13 = r.threeBD();
            d.pt14 = r.threeBD();
            d.pt15 = r.threeBD();
            break;
        case 0x18: {   // angular 2-line
            Point2 p16 = r.twoRD();
            d.pt16 = {p16.x, p16.y, elevation};
            d.pt13 = r.threeBD();
            d.pt14 = r.threeBD();
            d.pt15 = r.threeBD();
            d.pt10 = r.threeBD();
            break;
        }
        case 0x19:   // radius
            d.pt10 = r.threeBD();
            d.pt15 = r.threeBD();
            d.leaderLength = r.BD();
            break;
        case 0x1A:   // diameter
            d.pt15 = r.threeBD();
            d.pt10 = r.threeBD();
            d.leaderLength = r.BD();
            break;
        case 0x100:   // arc length
            d.pt10 = r.threeBD();
            d.pt13 = r.threeBD();
            d.pt14 = r.threeBD();
            d.pt15 = r.threeBD();
            break;
        case 0x101:   // large radial
            d.pt10 = r.threeBD();
            d.pt13 = r.threeBD();
            r.BD();
            d.pt14 = r.threeBD();
            d.pt15 = r.threeBD();
            break;
        default: throw DwgError("object is not a DIMENSION");
    }
    d.dimStyle = s.handles.H();
    d.block = s.handles.H();
    return d;
}

LeaderData decodeLeader(const ObjectRecord& o, Version v) {
    expectType(o, 0x2D, "LEADER");
    auto s = openAll(o, v);
    BitReader& r = s.data;
    LeaderData d;
    r.B();
    d.annotationType = r.BS();
    d.pathType = r.BS();
    size_t n = checkedCount(r.BL(), r, 6);
    for (size_t i = 0; i < n; ++i) d.points.push_back(r.threeBD());
    r.threeBD();   // plane origin
    d.extrusion = r.threeBD();
    d.xDirection = r.threeBD();
    r.threeBD();   // block offset
    // R14 meets both this test and the next and reads both values. R13 reads only the single
    // number, and R2000 onward only the point, so the two cannot become an if and else.
    if (v >= Version::R14) r.threeBD();
    if (v <= Version::R14) r.BD();
    if (v < Version::R2010) {   // later files leave the text box size out
        d.boxHeight = r.BD();
        d.boxWidth = r.BD();
    }
    r.B();
    d.arrowHead = r.B();
    d.annotation = s.handles.H();
    d.dimStyle = s.handles.H();
    return d;
}

// The type is not checked here; the caller must know that the record is an image.
ImageData decodeImage(const ObjectRecord& o, Version v) {
    auto s = openAll(o, v);
    BitReader& r = s.data;
    ImageData d;
    r.BL();
    d.origin = r.threeBD();
    d.u = r.threeBD();
    d.v = r.threeBD();
    d.size = r.twoRD();
    d.displayFlags = r.BS();
    d.clipping = r.B();
    d.brightness = r.RC();
    d.contrast = r.RC();
    d.fade = r.RC();
    if (v >= Version::R2010) d.clipInverted = r.B();
    d.clipType = r.BS();
    // Type 1 stores exactly two points and no count. Other boundaries are a counted list, where
    // each point is two raw doubles, hence 128 bits.
    if (d.clipType == 1) {
        d.clip.push_back(r.twoRD());
        d.clip.push_back(r.twoRD());
    } else {
        size_t n = checkedCount(r.BL(), r, 128);
        for (size_t i = 0; i < n; ++i) d.clip.push_back(r.twoRD());
    }
    d.imageDef = s.handles.H();
    d.reactor = s.handles.H();
    return d;
}

}  // namespace dwg

namespace dwg {

ToleranceData decodeTolerance(const ObjectRecord& o, Version v, uint16_t codePage) {
    expectType(o, 0x2E, "TOLERANCE");
    auto s = openAll(o, v, codePage);
    BitReader& r = s.data;
    ToleranceData d;
    // Older files put three more values ahead of the position; left unread, they would be taken
    // for it.
    if (v <= Version::R14) {
        r.BS();
        r.BD();
        r.BD();
    }
    d.position = r.threeBD();
    d.direction = r.threeBD();
    d.extrusion = r.threeBD();
    d.text = r.TV();
    d.dimStyle = s.handles.H();
    return d;
}


}  // namespace dwg

namespace dwg {

MLineData decodeMLine(const ObjectRecord& o, Version v) {
    expectType(o, 0x2F, "MLINE");
    auto s = openAll(o, v);
    BitReader& r = s.data;
    MLineData d;
    d.scale = r.BD();
    d.justification = r.RC();
    d.base = r.threeBD();
    d.extrusion = r.threeBD();
    d.openClosed = r.BS();
    // One byte, so at most 255, and the same for every vertex.
    size_t lines = r.RC();
    // A vertex takes at least 18 bits: three points of three values with 2 bits each.
    size_t n = checkedCount(r.BS(), r, 18);
    for (size_t i = 0; i < n; ++i) {
        d.vertices.push_back(r.threeBD());
        d.directions.push_back(r.threeBD());
        d.miters.push_back(r.threeBD());
        // Gives the vertex one list per line, empty at first. The reference points into
        // elementParams and holds only until the next emplace_back, that is, for this vertex.
        auto& params = d.elementParams.emplace_back(lines);
        for (size_t l = 0; l < lines; ++l) {
            size_t segs = checkedCount(r.BS(), r, 2);
            params[l].reserve(segs);
            for (size_t k = 0; k < segs; ++k) params[l].push_back(r.BD());
            size_t fills = checkedCount(r.BS(), r, 2);
            // The fill values are not kept, but the next line's segment count comes right after
            // them.
            for (size_t k = 0; k < fills; ++k) r.BD();
        }
    }
    d.style = s.handles.H();
    return d;
}

}  // namespace dwg

namespace dwg {

Ole2FrameData decodeOle2Frame(const ObjectRecord& o, Version v) {
    auto s = openAll(o, v);
    BitReader& r = s.data;
    Ole2FrameData d;
    d.flags = r.BS();
    if (v >= Version::R2000) d.mode = r.BS();
    // At 8 bits per byte the buffer cannot grow beyond what the object still holds, so a damaged
    // length throws before the resize.
    size_t n = checkedCount(r.BL(), r, 8);
    d.data.resize(n);
    r.readBytes(d.data.data(), n);
    return d;
}

}  // namespace dwg
