// 4x4 affine transform acting on 3D points and vectors (row-major, column vectors).
#pragma once
#include "kit/GePoint3d.h"
#include "kit/OdError.h"

// A default-constructed matrix is the identity, which the factories rely on. The entries are
// public and unchecked, so code that writes them must keep the bottom row at 0, 0, 0, 1 for
// transform() to hold.
class OdGeMatrix3d {
public:
  double entry[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  static OdGeMatrix3d kIdentity() { return OdGeMatrix3d(); }
  static OdGeMatrix3d translation(const OdGeVector3d& v);
  static OdGeMatrix3d scaling(double sx, double sy, double sz, const OdGePoint3d& center = OdGePoint3d::kOrigin);
  static OdGeMatrix3d rotation(double angle, const OdGeVector3d& axis, const OdGePoint3d& center = OdGePoint3d::kOrigin);
  // Object coordinate system of an extrusion direction (the arbitrary axis algorithm).
  static OdGeMatrix3d planeToWorld(const OdGeVector3d& normal);
  static OdGeVector3d arbitraryXAxis(const OdGeVector3d& normal);

  OdGeMatrix3d operator*(const OdGeMatrix3d& m) const;
  // m takes effect after the transform already held. The product is built in a separate matrix
  // before the assignment, so m may be this same object.
  OdGeMatrix3d& preMultBy(const OdGeMatrix3d& m) { *this = m * *this; return *this; }
  // m takes effect before the transform already held.
  OdGeMatrix3d& postMultBy(const OdGeMatrix3d& m) { *this = *this * m; return *this; }
  OdGeMatrix3d inverse() const;
  double det() const;
  bool isIdentity() const;
  OdGePoint3d transform(const OdGePoint3d& p) const;
  OdGeVector3d transform(const OdGeVector3d& v) const;
  double scale() const;  // largest axis scale
  // No range check: r and c must lie in 0..3.
  double operator()(int r, int c) const { return entry[r][c]; }
};

inline OdGePoint3d operator*(const OdGeMatrix3d& m, const OdGePoint3d& p) { return m.transform(p); }
inline OdGeVector3d operator*(const OdGeMatrix3d& m, const OdGeVector3d& v) { return m.transform(v); }
