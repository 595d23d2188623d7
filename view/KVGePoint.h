// CKVGePoint: a point in drawing coordinates, with the text form used by markup files.
#pragma once

#include "framework/Object.h"
#include "framework/String.h"
#include "kit/GePoint3d.h"
#include "view/KVVector.h"

class CKVGePoint : public CObject {
    DECLARE_DYNCREATE(CKVGePoint)
public:
    CKVGePoint() noexcept = default;
    CKVGePoint(double x, double y) noexcept : m_dPtx(x), m_dPty(y) {}
    CKVGePoint(double x, double y, double z) noexcept : m_dPtx(x), m_dPty(y), m_dPtz(z) {}
    CKVGePoint(const CKVGePoint&) = default;
    CKVGePoint& operator=(const CKVGePoint&) = default;

    // Distance in three dimensions.
    double DistanceTo(const CKVGePoint& pt) const noexcept;
    // The vector from pt to this point, in x and y.
    CKVVector VectorFrom(const CKVGePoint& pt) const noexcept;
    // Moves the point in x and y; z is kept.
    CKVGePoint& operator+=(const CKVVector& v) noexcept;

    // The upper-right / lower-left corner of the box spanned by a and b; z is kept.
    void SetMaxCorner(const CKVGePoint& a, const CKVGePoint& b) noexcept;
    void SetMinCorner(const CKVGePoint& a, const CKVGePoint& b) noexcept;

    void SetGePoint3d(const OdGePoint3d& pt) noexcept;
    OdGePoint3d ToGePoint3d() const noexcept;
    OdGePoint2d ToGePoint2d() const noexcept;
    void AddGeVector(const OdGeVector3d& v) noexcept;

    // "x,y,z", each "%.6f" with a full stop whatever the locale.
    void ToString(CString& strText) const;
    // Reads "x,y,z": the point is left unchanged unless the text has two commas. Each field
    // is read like atof (leading blanks skipped, reading stops at the first character that
    // cannot continue the number, no number gives 0); the z field runs to the end of the text.
    void FromString(LPCTSTR lpszText);

    double m_dPtx = 0.0;
    double m_dPty = 0.0;
    double m_dPtz = 0.0;
};
