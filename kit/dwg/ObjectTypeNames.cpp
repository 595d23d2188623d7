/*
 * Maps a fixed object type code to its DXF name by indexing a table, with the two proxy codes
 * handled apart.
 */
#include "kit/dwg/ObjectTypeNames.h"

namespace dwg {
namespace {
// The position is the type code, so an entry added or dropped in the middle would rename the types
// after it; nullptr keeps the place of a code without a name. LAYOUT, the last entry, sits at
// 0x52.
const char* const kNames[] = {
    nullptr, "TEXT", "ATTRIB", "ATTDEF", "BLOCK", "ENDBLK", "SEQEND", "INSERT", "MINSERT", nullptr,
    "VERTEX_2D", "VERTEX_3D", "VERTEX_MESH", "VERTEX_PFACE", "VERTEX_PFACE_FACE", "POLYLINE_2D",
    "POLYLINE_3D", "ARC", "CIRCLE", "LINE", "DIMENSION_ORDINATE", "DIMENSION_LINEAR",
    "DIMENSION_ALIGNED", "DIMENSION_ANG3PT", "DIMENSION_ANG2LN", "DIMENSION_RADIUS",
    "DIMENSION_DIAMETER", "POINT", "3DFACE", "POLYLINE_PFACE", "POLYLINE_MESH", "SOLID", "TRACE",
    "SHAPE", "VIEWPORT", "ELLIPSE", "SPLINE", "REGION", "3DSOLID", "BODY", "RAY", "XLINE",
    "DICTIONARY", "OLEFRAME", "MTEXT", "LEADER", "TOLERANCE", "MLINE", "BLOCK_CONTROL",
    "BLOCK_HEADER", "LAYER_CONTROL", "LAYER", "STYLE_CONTROL", "STYLE", nullptr, nullptr,
    "LTYPE_CONTROL", "LTYPE", nullptr, nullptr, "VIEW_CONTROL", "VIEW", "UCS_CONTROL", "UCS",
    "VPORT_CONTROL", "VPORT", "APPID_CONTROL", "APPID", "DIMSTYLE_CONTROL", "DIMSTYLE",
    "VX_CONTROL", "VX_TABLE_RECORD", "GROUP", "MLINESTYLE", "OLE2FRAME", "DUMMY",
    "LONG_TRANSACTION", "LWPOLYLINE", "HATCH", "XRECORD", "ACDBPLACEHOLDER", "VBA_PROJECT",
    "LAYOUT",
};
}  // namespace

const char* fixedTypeName(uint16_t type) {
    // Codes inside the table can still yield nullptr, such as 0x09, so callers must check the
    // result.
    if (type < sizeof kNames / sizeof kNames[0]) return kNames[type];
    if (type == 0x1F2) return "ACAD_PROXY_ENTITY";
    if (type == 0x1F3) return "ACAD_PROXY_OBJECT";
    return nullptr;
}

}  // namespace dwg
