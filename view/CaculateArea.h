// CaculateArea: the vertices of the area tool's polygon, with its area and perimeter.
#pragma once

#include "framework/Array.h"
#include "view/KVGePoint.h"

class CaculateArea {
public:
    CaculateArea() = default;
    virtual ~CaculateArea() = default;

    void Clear() { m_arrPoints.RemoveAll(); }
    // Area (over x and y, whatever the orientation) and perimeter (three-dimensional) of the
    // polygon closed from the last vertex back to the first. FALSE, with both 0, for fewer
    // than three vertices.
    BOOL Calculate(double& dArea, double& dPerimeter) const;

    // The vertices in the order clicked, in drawing units; the first is not repeated at the end.
    CArray<CKVGePoint, const CKVGePoint&> m_arrPoints;
};
