#include "kit/dwg/EntityDecoders.h"

#include <string>

namespace dwg {
namespace {

void expectType(const ObjectRecord& o, uint16_t type, const char* name) {
    if (o.type != type) throw DwgError(std::string("object is not a ") + name);
}

// Counts read from the file are bounded by what the remaining bits could hold.
size_t checkedCount(int32_t n, const BitReader& r, size_t minBitsEach) {
    if (n < 0 || static_cast<size_t>(n) > r.bitsLeft() / minBitsEach)
        throw DwgError("count " + std::to_string(n) + " exceeds the object data");
    return static_cast<size_t>(n);
}

}  // namespace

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

TextData decodeText(const ObjectRecord& o, Version v, uint16_t codePage) {
    expectType(o, ObjectType::Text, "TEXT");
    ObjectRecord::Streams s;
    o.openStreams(v, codePage, s);
    BitReader& r = s.data;
    TextData d;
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
    d.style = s.handles.H();
    return d;
}

LwPolylineData decodeLwPolyline(const ObjectRecord& o, Version v) {
    ObjectRecord::Streams s;
    o.openStreams(v, 0, s);
    BitReader& r = s.data;
    LwPolylineData d;
    d.flags = r.BS();
    if (d.flags & 4) d.constWidth = r.BD();
    if (d.flags & 8) d.elevation = r.BD();
    if (d.flags & 2) d.thickness = r.BD();
    if (d.flags & 1) d.normal = r.threeBD();
    size_t numPoints = checkedCount(r.BL(), r, 2);
    size_t numBulges = (d.flags & 16) ? checkedCount(r.BL(), r, 2) : 0;
    size_t numIds = (v >= Version::R2010 && (d.flags & 1024)) ? checkedCount(r.BL(), r, 2) : 0;
    size_t numWidths = (d.flags & 32) ? checkedCount(r.BL(), r, 4) : 0;
    d.points.reserve(numPoints);
    for (size_t i = 0; i < numPoints; ++i) {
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
    if (v < Version::R2007) d.xrefIndex = static_cast<int16_t>(r.BS() - 1);
    d.xrefDependent = r.B();
    if (v <= Version::R14) {
        d.frozen = r.B();
        d.on = r.B();
        d.frozenInNew = r.B();
        d.locked = r.B();
    } else {
        int16_t values = r.BS();
        d.frozen = values & 1;
        d.on = !(values & 2);
        d.frozenInNew = values & 4;
        d.locked = values & 8;
        d.plotting = values & 16;
        d.lineWeight = static_cast<int16_t>((values & 0x03E0) >> 5);
    }
    d.color = r.CMC();
    if (d.color.index < 0) {
        d.on = false;
        d.color.index = static_cast<int16_t>(-d.color.index);
    }
    BitReader& h = s.handles;
    d.xrefBlock = h.H();
    if (v >= Version::R2000) d.plotStyle = h.H();
    if (v >= Version::R2007) d.material = h.H();
    d.ltype = h.H();
    return d;
}

}  // namespace dwg
