#include "view/CaculateArea.h"

#include <cmath>

BOOL CaculateArea::Calculate(double& dArea, double& dPerimeter) const
{
    dArea = 0.0;
    dPerimeter = 0.0;
    const INT_PTR n = m_arrPoints.GetSize();
    if (n <= 2) return FALSE;

    // The trapezoid sum is taken about the first vertex: the area does not change, and
    // drawings placed far from the origin keep their precision.
    const CKVGePoint& origin = m_arrPoints[0];
    auto trapezoid = [&origin](const CKVGePoint& a, const CKVGePoint& b) {
        return (a.m_dPtx - b.m_dPtx) * ((a.m_dPty - origin.m_dPty) + (b.m_dPty - origin.m_dPty)) / 2.0;
    };
    for (INT_PTR i = 1; i < n; ++i) {
        const CKVGePoint& prev = m_arrPoints[i - 1];
        const CKVGePoint& cur = m_arrPoints[i];
        dArea += trapezoid(prev, cur);
        dPerimeter += prev.DistanceTo(cur);
    }
    const CKVGePoint& last = m_arrPoints[n - 1];
    dArea += trapezoid(last, origin);
    dPerimeter += origin.DistanceTo(last);

    dArea = std::fabs(dArea);
    return TRUE;
}
