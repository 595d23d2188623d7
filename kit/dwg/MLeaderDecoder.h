#pragma once
// Decoding of MULTILEADER: its leader roots and lines, the text or block content of its context,
// and the style values the entity overrides.
#include <cstdint>
#include <vector>

#include "kit/dwg/DwgTypes.h"
#include "kit/dwg/ObjectRecord.h"

namespace dwg {

struct MLeaderLine {
    std::vector<Point3> points;
    HandleRef lineType, arrowHead;   // 2010+, per line
};

struct MLeaderRoot {
    Point3 connection, direction{1, 0, 0};
    double landingDistance = 0;
    std::vector<MLeaderLine> lines;
};

struct MLeaderData {
    std::vector<MLeaderRoot> roots;
    double scale = 1, textHeight = 0, arrowSize = 0, landingGap = 0;
    Point3 contentBase;
    bool hasText = false;
    DwgText text;
    Point3 textNormal{0, 0, 1}, textLocation, textDirection{1, 0, 0};
    double textRotation = 0, textWidth = 0, textHeight2 = 0;
    HandleRef textStyle;
    Color textColor;
    bool hasBlock = false;
    HandleRef block;
    Point3 blockNormal{0, 0, 1}, blockLocation, blockScale{1, 1, 1};
    double blockRotation = 0;
    // The entity's own values (style overrides).
    HandleRef style, leaderLineType, arrowHead, styleTextStyle, styleBlock;
    uint32_t overrides = 0;
    int16_t leaderType = 1, contentType = 2;
    Color leaderColor, styleTextColor;
    double defaultArrowSize = 0, landingDistance = 0;
};

MLeaderData decodeMLeader(const ObjectRecord& o, Version v, uint16_t codePage);

}  // namespace dwg
