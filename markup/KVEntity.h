// CKVEntity: the base of every markup. It lives in drawing coordinates and is drawn in the view's client pixels.
#pragma once

#include <windows.h>

#include "framework/Object.h"
#include "framework/String.h"
#include "kit/GePoint3d.h"
#include "view/KVGePoint.h"
#include "view/KVVector.h"

class CDC;
class CDwgCtrl;
class CKVCanvas;
class CKVGdiCache;
class CXmlNode;

class CKVEntity : public CObject
{
    DECLARE_DYNCREATE(CKVEntity)
public:
    CKVEntity() = default;
    ~CKVEntity() override = default;
    CKVEntity(const CKVEntity&) = delete;
    CKVEntity& operator=(const CKVEntity&) = delete;

    // Whether the world point lies on the markup within the world tolerance.
    virtual BOOL HitTestPoint(const CKVGePoint& pt, double dTolerance);
    // Invalidates and draws the markup again after its properties changed.
    virtual void Redraw(CDC* pDC);
    // Draws the markup: 1 when it drew.
    virtual int Draw(CDC* pDC, BOOL bDraw);
    // The same on a canvas. Markups that describe their drawing in the canvas's calls supply it, and their Draw
    // goes through it (DrawThroughCanvas); the base draws on the canvas's device context through Draw.
    virtual int DrawOn(CKVCanvas& canvas, BOOL bDraw);
    // The extent in client pixels: first = (smallest x, largest y), second = (largest x, smallest y).
    virtual void GetDeviceBounds(POINT& first, POINT& second);
    // Fills the markup from its element of a markup file.
    virtual void ReadXml(const CXmlNode& node);
    // Appends the markup's element of a markup file.
    virtual void WriteXml(CString& strText) const;

    // The view's pens, brushes and fonts; null without a view.
    CKVGdiCache* GdiCache() const;

    // Conversions through the view; without a view the outputs are left as they were.
    void WorldToDevice(const CKVGePoint& pt, POINT& pix) const;
    void DeviceToWorld(int x, int y, CKVGePoint& pt) const;
    void DeviceToWorldD(double x, double y, CKVGePoint& pt) const;
    // The world length of a run of pixels along the client x axis; 0 without a view.
    double DeviceLengthToWorld(int nPixels) const;
    // The pixel length of a world length laid along the client x axis, truncated; 0 without a view.
    int WorldLengthToDevice(double dLength) const;

    // Geometry in client pixels and drawing coordinates.
    // Grows the corner pair so that it contains pt in x and y.
    static void ExtendBounds(CKVGePoint& ptMin, CKVGePoint& ptMax, const CKVGePoint& pt) noexcept;
    // A fractional pixel point moved by a vector.
    static OdGePoint2d AddVectorToPoint2d(const OdGePoint2d& pt, const CKVVector& v) noexcept;
    static POINT AddVectorToCPoint(POINT pt, const CKVVector& v) noexcept;
    static POINT SubVectorFromCPoint(POINT pt, const CKVVector& v) noexcept;
    static CKVVector VectorBetweenDevicePoints(POINT from, POINT to) noexcept;
    // The length of v along the direction of dir (signed); 0 for a null dir.
    static double ProjectVector(const CKVVector& v, const CKVVector& dir) noexcept;
    // The world point moved by a vector of pixels (its offset from the pixel grid kept).
    void MovePointByDeviceVector(CKVGePoint& pt, const CKVVector& v) const;
    // The direction from which the current layout's view looks at the drawing; +z without a view.
    OdGeVector3d GetViewDirection() const;
    // The unit vector halfway along the counter-clockwise turn from a to b, turned about the view direction (a view
    // from below turns the other way).
    CKVVector BisectVectors(const CKVVector& a, const CKVVector& b) const;

    // Draw for a markup that draws on canvases: DrawOn over the device context, with the view's pens, brushes
    // and fonts.
    int DrawThroughCanvas(CDC* pDC, BOOL bDraw);

    // The corners in client pixels, normalised: first = (smallest x, largest y), second = (largest x, smallest y).
    void DeviceBoundsOf(const CKVGePoint& a, const CKVGePoint& b, POINT& first, POINT& second) const;

    BOOL IsSelected() const noexcept { return m_bSelected; }
    BOOL IsDeleted() const noexcept { return m_bDeleted; }
    void SetDeleted(BOOL bDeleted) noexcept { m_bDeleted = bDeleted; }
    int GetEntityID() const noexcept { return m_nEntityID; }
    void SetEntityID(int nID) noexcept { m_nEntityID = nID; }

    BOOL m_bSelected = FALSE;
    BOOL m_bDeleted = FALSE;   // stays in the list, but is not drawn, hit or saved
    CKVGePoint m_ptMin;        // extent corners in drawing coordinates, in any order
    CKVGePoint m_ptMax;
    CString m_strLayout;       // compared without case with the view's current layout
    BOOL m_bMonochrome = FALSE;
    CDwgCtrl* m_pView = nullptr; // not owned
    int m_nEntityID = 0;
    int m_nShowStyle = 1;
    int m_nVersion = 0;
};
