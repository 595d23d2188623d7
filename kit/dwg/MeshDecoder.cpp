/*
 * Reads a mesh's fields in stored order from the data stream, and sizes each list only once its
 * count has passed checkedCount.
 */
#include "kit/dwg/MeshDecoder.h"

#include "kit/dwg/EntityDecoders.h"

namespace dwg {

MeshData decodeMesh(const ObjectRecord& o, Version v) {
    ObjectRecord::Streams s;
    o.openStreams(v, 0, s);
    BitReader& r = s.data;
    MeshData d;
    d.version = r.BS();
    d.blendCrease = r.B();
    d.subdivisionLevel = r.BL();
    if (d.subdivisionLevel < 0) throw DwgError("mesh subdivision level below 0");
    // The last argument is the least bits an element can take: three coordinates of two bits or
    // more make 6.
    d.vertices.resize(checkedCount(r.BL(), r, 6));
    for (auto& p : d.vertices) p = r.threeBD();
    d.faceList.resize(checkedCount(r.BL(), r, 2));
    for (auto& f : d.faceList) f = r.BL();
    d.edges.resize(checkedCount(r.BL(), r, 4));
    for (auto& e : d.edges) {
        e.first = r.BL();
        e.second = r.BL();
    }
    d.creases.resize(checkedCount(r.BL(), r, 2));
    for (auto& c : d.creases) c = r.BD();
    return d;
}

}  // namespace dwg
