#pragma once
// Decoding of MESH (a subdivision mesh): its level-0 control mesh and the smoothing level shown.
#include <cstdint>
#include <vector>

#include "kit/dwg/DwgTypes.h"
#include "kit/dwg/ObjectRecord.h"

namespace dwg {

struct MeshData {
    int version = 2;
    bool blendCrease = false;
    int32_t subdivisionLevel = 0;
    std::vector<Point3> vertices;
    std::vector<int32_t> faceList;   // per face: its vertex count, then the indices
    std::vector<std::pair<int32_t, int32_t>> edges;
    std::vector<double> creases;
};

MeshData decodeMesh(const ObjectRecord& o, Version v);

}  // namespace dwg
