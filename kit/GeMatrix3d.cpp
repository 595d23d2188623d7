/*
 * Builds affine matrices for moves, scalings, rotations and entity planes, and multiplies, inverts
 * and measures them. The builders start from the identity a new matrix holds and write only the
 * entries that differ. planeToWorld takes its X axis from arbitraryXAxis, and rotation uses the
 * half-built matrix to work out its own translation.
 */
#include "kit/GeMatrix3d.h"
#include "kit/GeAbs.h"
#include <algorithm>

OdGeMatrix3d OdGeMatrix3d::translation(const OdGeVector3d& v) {
  OdGeMatrix3d m;
  m.entry[0][3] = v.x; m.entry[1][3] = v.y; m.entry[2][3] = v.z;
  return m;
}

OdGeMatrix3d OdGeMatrix3d::scaling(double sx, double sy, double sz, const OdGePoint3d& c) {
  OdGeMatrix3d m;
  m.entry[0][0] = sx; m.entry[1][1] = sy; m.entry[2][2] = sz;
  // Keeps the centre fixed: with c.x = 5 and sx = 2 the translation is -5, and 5 * 2 - 5 is 5
  // again.
  m.entry[0][3] = c.x * (1 - sx); m.entry[1][3] = c.y * (1 - sy); m.entry[2][3] = c.z * (1 - sz);
  return m;
}

OdGeMatrix3d OdGeMatrix3d::rotation(double a, const OdGeVector3d& axis, const OdGePoint3d& c) {
  OdGeVector3d u = axis.normal();
  double cs = std::cos(a), sn = std::sin(a), t = 1 - cs;
  OdGeMatrix3d m;
  m.entry[0][0] = t * u.x * u.x + cs;       m.entry[0][1] = t * u.x * u.y - sn * u.z; m.entry[0][2] = t * u.x * u.z + sn * u.y;
  m.entry[1][0] = t * u.x * u.y + sn * u.z; m.entry[1][1] = t * u.y * u.y + cs;       m.entry[1][2] = t * u.y * u.z - sn * u.x;
  m.entry[2][0] = t * u.x * u.z - sn * u.y; m.entry[2][1] = t * u.y * u.z + sn * u.x; m.entry[2][2] = t * u.z * u.z + cs;
  // The translation is still zero here, so rc is the centre turned about the origin; the
  // difference brings it back. A quarter turn about Z around (1, 0, 0) gives rc (0, 1, 0) and
  // translation (1, -1, 0).
  OdGePoint3d rc = m.transform(c);
  m.entry[0][3] = c.x - rc.x; m.entry[1][3] = c.y - rc.y; m.entry[2][3] = c.z - rc.z;
  return m;
}

OdGeVector3d OdGeMatrix3d::arbitraryXAxis(const OdGeVector3d& normal) {
  OdGeVector3d n = normal.normal();
  if (n.isZeroLength()) return OdGeVector3d::kXAxis;
  const double lim = 1.0 / 64.0;
  // Near the Z axis a cross product with Z would shrink towards zero, so Y is used there: normal
  // (0, 0, 1) gives X axis (1, 0, 0).
  OdGeVector3d ax = (odGeAbs(n.x) < lim && odGeAbs(n.y) < lim) ? OdGeVector3d::kYAxis.crossProduct(n)
                                                                    : OdGeVector3d::kZAxis.crossProduct(n);
  return ax.normal();
}

OdGeMatrix3d OdGeMatrix3d::planeToWorld(const OdGeVector3d& normal) {
  OdGeMatrix3d m;
  // Nearly every entity lies in the world plane: no square root for it.
  if (normal.x == 0 && normal.y == 0 && normal.z > 0) return m;
  OdGeVector3d n = normal.normal();
  if (n.isZeroLength() || (n.x == 0 && n.y == 0 && n.z > 0)) return m;
  OdGeVector3d ax = arbitraryXAxis(n), ay = n.crossProduct(ax).normal();
  // The columns are the plane's axes in world coordinates. Normal (0, 0, -1) gives (-1, 0, 0), (0,
  // 1, 0) and (0, 0, -1), so such a plane's x runs against the world's.
  m.entry[0][0] = ax.x; m.entry[0][1] = ay.x; m.entry[0][2] = n.x;
  m.entry[1][0] = ax.y; m.entry[1][1] = ay.y; m.entry[1][2] = n.y;
  m.entry[2][0] = ax.z; m.entry[2][1] = ay.z; m.entry[2][2] = n.z;
  return m;
}

namespace {
// Exactly the identity (no tolerance): multiplying by it gives the other factor, bit for bit.
bool exactlyIdentity(const OdGeMatrix3d& m) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (m.entry[i][j] != (i == j ? 1.0 : 0.0)) return false;
  return true;
}
}  // namespace

OdGeMatrix3d OdGeMatrix3d::operator*(const OdGeMatrix3d& o) const {
  // Most entities lie in the world plane of a block drawn untransformed: one of the factors is the identity.
  if (exactlyIdentity(o)) return *this;
  if (exactlyIdentity(*this)) return o;
  OdGeMatrix3d r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0;
      // Row by column: the product applies o first, then this matrix.
      for (int k = 0; k < 4; ++k) s += entry[i][k] * o.entry[k][j];
      r.entry[i][j] = s;
    }
  return r;
}

// Determinant of the upper 3x3 part, without the translation; it is negative when the transform
// mirrors.
double OdGeMatrix3d::det() const {
  const auto& e = entry;
  return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
         e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
}

OdGeMatrix3d OdGeMatrix3d::inverse() const {
  // General 4x4 inverse by Gauss-Jordan elimination with partial pivoting.
  double a[4][8];
  // The right half starts as the identity and receives the same row operations, so it holds the
  // inverse once the left half is reduced.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) { a[i][j] = entry[i][j]; a[i][j + 4] = (i == j) ? 1 : 0; }
  for (int c = 0; c < 4; ++c) {
    int p = c;
    for (int r = c + 1; r < 4; ++r) if (odGeAbs(a[r][c]) > odGeAbs(a[p][c])) p = r;
    if (odGeAbs(a[p][c]) < 1e-300) throw OdError(eInvalidInput, "singular matrix");
    if (p != c) for (int j = 0; j < 8; ++j) std::swap(a[p][j], a[c][j]);
    // Copied first, because the loop sets a[c][c] to 1 on its way and later columns still need the
    // old value. f below is copied for the same reason.
    double d = a[c][c];
    for (int j = 0; j < 8; ++j) a[c][j] /= d;
    for (int r = 0; r < 4; ++r)
      if (r != c) {
        double f = a[r][c];
        if (f != 0) for (int j = 0; j < 8; ++j) a[r][j] -= f * a[c][j];
      }
  }
  OdGeMatrix3d m;
  for (int i = 0; i < 4; ++i) for (int j = 0; j < 4; ++j) m.entry[i][j] = a[i][j + 4];
  return m;
}

bool OdGeMatrix3d::isIdentity() const {
  for (int i = 0; i < 4; ++i) for (int j = 0; j < 4; ++j) if (odGeAbs(entry[i][j] - (i == j ? 1 : 0)) > 1e-12) return false;
  return true;
}

// The longest of the three transformed unit axes; scaling(2, -3, 1) gives 3, as the sign is lost.
double OdGeMatrix3d::scale() const {
  double s = 0;
  for (int c = 0; c < 3; ++c) s = std::max(s, std::sqrt(entry[0][c] * entry[0][c] + entry[1][c] * entry[1][c] + entry[2][c] * entry[2][c]));
  return s;
}
