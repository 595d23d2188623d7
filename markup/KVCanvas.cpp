#include "markup/KVCanvas.h"

#include <algorithm>

KVRegion::Part* KVRegion::Append(Part::Kind nKind)
{
    if (m_nParts >= kMaxParts)
        return nullptr;
    Part& part = m_parts[m_nParts++];
    part = Part{};
    part.nKind = nKind;
    return &part;
}

void KVRegion::AddRect(const RECT& rc)
{
    if (Part* p = Append(Part::kRect))
        p->rc = rc;
}

void KVRegion::AddPolygon(const POINT* pts, int nPoints)
{
    if (Part* p = Append(Part::kPolygon))
    {
        p->nPoints = std::clamp(nPoints, 0, 8);
        std::copy(pts, pts + p->nPoints, p->pts);
    }
}

void KVRegion::AddRoundRect(const RECT& rc, int nCornerWidth, int nCornerHeight)
{
    if (Part* p = Append(Part::kRoundRect))
    {
        p->rc = rc;
        p->nCornerWidth = nCornerWidth;
        p->nCornerHeight = nCornerHeight;
    }
}

void KVRegion::AddEllipse(const RECT& rc)
{
    if (Part* p = Append(Part::kEllipse))
        p->rc = rc;
}
