#include "kit/dwg/MeshDecoder.h"

#include <string>

namespace dwg {
namespace {

size_t count(int32_t n, const BitReader& r, size_t minBitsEach) {
    if (n < 0 || static_cast<size_t>(n) > r.bitsLeft() / minBitsEach)
        throw DwgError("mesh count " + std::to_string(n) + " exceeds the object data");
    return static_cast<size_t>(n);
}

}  // namespace

MeshData decodeMesh(const ObjectRecord& o, Version v) {
    ObjectRecord::Streams s;
    o.openStreams(v, 0, s);
    BitReader& r = s.data;
    MeshData d;
    d.version = r.BS();
    d.blendCrease = r.B();
    d.subdivisionLevel = r.BL();
    if (d.subdivisionLevel < 0) throw DwgError("mesh subdivision level below 0");
    d.vertices.resize(count(r.BL(), r, 6));
    for (auto& p : d.vertices) p = r.threeBD();
    d.faceList.resize(count(r.BL(), r, 2));
    for (auto& f : d.faceList) f = r.BL();
    d.edges.resize(count(r.BL(), r, 4));
    for (auto& e : d.edges) {
        e.first = r.BL();
        e.second = r.BL();
    }
    d.creases.resize(count(r.BL(), r, 2));
    for (auto& c : d.creases) c = r.BD();
    return d;
}

}  // namespace dwg
