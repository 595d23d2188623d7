// CKVGridPoint: a grip handle of a boxed markup, a small square around a world point.
#pragma once

#include "markup/KVEntity.h"

class CKVMarker;

class CKVGridPoint : public CKVEntity
{
    DECLARE_DYNCREATE(CKVGridPoint)
public:
    CKVGridPoint() = default;
    explicit CKVGridPoint(CDwgCtrl* pView) { m_pView = pView; }
    CKVGridPoint(const CKVGePoint& pt, CDwgCtrl* pView);
    ~CKVGridPoint() override = default;
    CKVGridPoint(const CKVGridPoint& other);
    CKVGridPoint& operator=(const CKVGridPoint& other);

    // Outlines the square: red when hit, else solid in the grip colour when active, dotted black when not.
    int Draw(CDC* pDC, BOOL bActive) override;
    int DrawOn(CKVCanvas& canvas, BOOL bActive) override;
    // Hit when the pixel is closer than the half size in both x and y; remembered in m_bHit.
    BOOL HitTest(int x, int y);
    void SetPoint(const CKVGePoint& pt, CDwgCtrl* pView);
    void SetMarker(CKVMarker* pMarker) noexcept { m_pMarker = pMarker; }
    void SetHit(BOOL bHit) noexcept { m_bHit = bHit; }
    // The grip's point in client pixels.
    POINT GetDevicePoint() const;

    int m_nHalfSize = 3;
    CKVGePoint m_ptGrip;
    COLORREF m_crGrip = RGB(0, 0, 0xFF);
    CKVMarker* m_pMarker = nullptr; // not owned
    BOOL m_bHit = FALSE;
};
