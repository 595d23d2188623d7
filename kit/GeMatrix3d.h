// 4x4 affine transform acting on 3D points and vectors (row-major, column vectors).
#pragma once
#include "kit/GePoint3d.h"
#include "kit/OdError.h"

// Holds a transform as a plain array that starts as the identity, and applies it to points and
// vectors. Products read right to left: in a * b, b acts first. Points take the translation in the
// fourth column and vectors do not; neither overload reads the bottom row, so it is expected to
// stay 0, 0, 0, 1.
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
  // m acts after what the matrix already does; postMultBy makes it act before. operator* returns a
  // new matrix, so the old entries remain readable until the assignment.
  OdGeMatrix3d& preMultBy(const OdGeMatrix3d& m) { *this = m * *this; return *this; }
  OdGeMatrix3d& postMultBy(const OdGeMatrix3d& m) { *this = *this * m; return *this; }
  OdGeMatrix3d inverse() const;
  double det() const;
  bool isIdentity() const;
  // Inline: every vertex of a drawing goes through them.
  OdGePoint3d transform(const OdGePoint3d& p) const {
    return {entry[0][0] * p.x + entry[0][1] * p.y + entry[0][2] * p.z + entry[0][3],
            entry[1][0] * p.x + entry[1][1] * p.y + entry[1][2] * p.z + entry[1][3],
            entry[2][0] * p.x + entry[2][1] * p.y + entry[2][2] * p.z + entry[2][3]};
  }
  // Carries directions and offsets. A normal keeps its right angle to a surface only under
  // rotations, mirrorings and uniform scaling.
  OdGeVector3d transform(const OdGeVector3d& v) const {
    return {entry[0][0] * v.x + entry[0][1] * v.y + entry[0][2] * v.z, entry[1][0] * v.x + entry[1][1] * v.y + entry[1][2] * v.z,
            entry[2][0] * v.x + entry[2][1] * v.y + entry[2][2] * v.z};
  }
  double scale() const;  // largest axis scale
  double operator()(int r, int c) const { return entry[r][c]; }
};

inline OdGePoint3d operator*(const OdGeMatrix3d& m, const OdGePoint3d& p) { return m.transform(p); }
inline OdGeVector3d operator*(const OdGeMatrix3d& m, const OdGeVector3d& v) { return m.transform(v); }
