/*
 * Carries points, directions, normals, angles and boxes between object coordinates (OCS), world
 * coordinates (WCS) and the images of a 4x4 transform. The OCS methods share one path: build a
 * frame from the normal with arbitrary_axis, go out to WCS, apply the transform where there is
 * one, and come back through the frame of the new normal. Callers pass that new normal themselves;
 * it is not derived from the matrix here.
 */
#include "types/geometry.hpp"

#include <limits>

namespace drevanto {

Matrix3 Matrix3::arbitrary_axis(const Vector3& normal) {
  const Vector3 n = normal.normalize();
  constexpr double kThreshold = 1.0 / 64.0;
  // The helper axis must not be nearly parallel to the normal, or the cross product below would
  // almost vanish. For (0,0,1) it is Y, giving X = (1,0,0) and the identity frame; for (0,0,-1)
  // the OCS X axis becomes (-1,0,0) while Y stays (0,1,0).
  const Vector3 w = (std::fabs(n.x) < kThreshold && std::fabs(n.y) < kThreshold) ? Vector3{0.0, 1.0, 0.0}
                                                                                  : Vector3{0.0, 0.0, 1.0};
  const Vector3 ax = Vector3::cross(w, n).normalize();
  const Vector3 ay = Vector3::cross(n, ax).normalize();
  Matrix3 r;
  r.m[0] = {ax.x, ay.x, n.x};
  r.m[1] = {ax.y, ay.y, n.y};
  r.m[2] = {ax.z, ay.z, n.z};
  return r;
}

Vector3 Matrix3::ocs_to_wcs(const Vector3& p) const {
  return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z, m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,
          m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z};
}

Vector3 Matrix3::wcs_to_ocs(const Vector3& q) const {
  // Dotting with the columns multiplies by the transpose, which is the inverse only because the
  // frame's axes are unit length and perpendicular.
  return {column(0).dot(q), column(1).dot(q), column(2).dot(q)};
}

Matrix4 Matrix4::translation(const Vector3& v) {
  Matrix4 r = identity();
  r.m[0][3] = v.x;
  r.m[1][3] = v.y;
  r.m[2][3] = v.z;
  return r;
}

Matrix4 Matrix4::scaling(const Vector3& s) {
  Matrix4 r = identity();
  r.m[0][0] = s.x;
  r.m[1][1] = s.y;
  r.m[2][2] = s.z;
  return r;
}

Matrix4 Matrix4::multiply(const Matrix4& a, const Matrix4& b) {
  Matrix4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0.0;
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

Vector3 Matrix4::transform_point(const Vector3& p) const {
  double w = m[3][0] * p.x + m[3][1] * p.y + m[3][2] * p.z + m[3][3];
  if (std::fabs(w) < 1e-10) w = 1.0;
  return {(m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3]) / w,
          (m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3]) / w,
          (m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]) / w};
}

Vector3 Matrix4::transform_direction(const Vector3& d) const {
  return {m[0][0] * d.x + m[0][1] * d.y + m[0][2] * d.z, m[1][0] * d.x + m[1][1] * d.y + m[1][2] * d.z,
          m[2][0] * d.x + m[2][1] * d.y + m[2][2] * d.z};
}

double Matrix4::linear_determinant() const {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

Vector3 Matrix4::transform_normal(const Vector3& n) const {
  const double d = linear_determinant();
  if (std::fabs(d) < 1e-10) return n;
  // Row i of the cofactor matrix times n, over the determinant.
  const auto& a = m;
  // The cofactor signs are already folded into the order of the products, so no alternating minus
  // is applied later.
  const double c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
  const double c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
  const double c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
  const double c10 = a[0][2] * a[2][1] - a[0][1] * a[2][2];
  const double c11 = a[0][0] * a[2][2] - a[0][2] * a[2][0];
  const double c12 = a[0][1] * a[2][0] - a[0][0] * a[2][1];
  const double c20 = a[0][1] * a[1][2] - a[0][2] * a[1][1];
  const double c21 = a[0][2] * a[1][0] - a[0][0] * a[1][2];
  const double c22 = a[0][0] * a[1][1] - a[0][1] * a[1][0];
  // Dividing by the signed determinant matters although the length is normalized next: mirroring X
  // turns (1,0,0) into (-1,0,0), which the cofactors alone would leave unchanged. Scaling X by 2
  // takes (1,1,0) to (0.5,1,0) before normalizing.
  const Vector3 u{(c00 * n.x + c01 * n.y + c02 * n.z) / d, (c10 * n.x + c11 * n.y + c12 * n.z) / d,
                  (c20 * n.x + c21 * n.y + c22 * n.z) / d};
  const double len = u.length();
  // Written as a negated comparison so that a NaN length also returns the input.
  if (!(len >= 1e-10)) return n;
  return u * (1.0 / len);
}

double Matrix4::x_axis_scale() const { return std::sqrt(m[0][0] * m[0][0] + m[1][0] * m[1][0] + m[2][0] * m[2][0]); }

Vector3 Matrix4::transform_ocs_point(const Vector3& old_normal, const Vector3& new_normal, const Vector3& p) const {
  const Matrix3 mo = Matrix3::arbitrary_axis(old_normal);
  const Matrix3 mn = Matrix3::arbitrary_axis(new_normal);
  return mn.wcs_to_ocs(transform_point(mo.ocs_to_wcs(p)));
}

double Matrix4::transform_ocs_angle(const Vector3& old_normal, const Vector3& new_normal, double a) const {
  const Matrix3 mo = Matrix3::arbitrary_axis(old_normal);
  const Matrix3 mn = Matrix3::arbitrary_axis(new_normal);
  // The angle travels as a unit vector in the OCS plane, and as a direction, so translation cannot
  // affect it.
  const Vector3 e = mn.wcs_to_ocs(transform_direction(mo.ocs_to_wcs({std::cos(a), std::sin(a), 0.0})));
  if (e.length_squared() > 1e-24) return std::atan2(e.y, e.x);
  return a;
}

double Matrix4::transform_rotation(double a) const {
  const double c = std::cos(a);
  const double s = std::sin(a);
  const double x = m[0][0] * c + m[0][1] * s;
  const double y = m[1][0] * c + m[1][1] * s;
  // Scaling Y by 2 turns 45 degrees into about 63.4. Only an exactly zero image keeps the old
  // angle.
  if (x != 0.0 || y != 0.0) return std::atan2(y, x);
  return a;
}

namespace {
// NaN loses against the other operand.
double min_ignoring_nan(double a, double b) { return std::isnan(b) ? a : (std::isnan(a) ? b : (b < a ? b : a)); }
double max_ignoring_nan(double a, double b) { return std::isnan(b) ? a : (std::isnan(a) ? b : (b > a ? b : a)); }
}  // namespace

BoundingBox3D BoundingBox3D::ocs_to_wcs(const BoundingBox3D& box, const Vector3& normal) {
  // The frame for this normal is the identity, so the box returns untouched, even with min above
  // max.
  if (normal.x == 0.0 && normal.y == 0.0 && normal.z == 1.0) return box;
  const Matrix3 frame = Matrix3::arbitrary_axis(normal);
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Starts inverted so the first usable corner replaces both ends.
  BoundingBox3D r{{inf, inf, inf}, {-inf, -inf, -inf}};
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i pick max over min for x, y and z: i = 5 gives max.x, min.y, max.z. All
    // eight corners are needed because a tilted frame can make any of them extreme.
    const Vector3 corner{(i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                         (i & 4) ? box.max.z : box.min.z};
    const Vector3 w = frame.ocs_to_wcs(corner);
    // An infinite corner coordinate times a zero axis component is NaN, which must not spoil the
    // bounds.
    r.min = {min_ignoring_nan(r.min.x, w.x), min_ignoring_nan(r.min.y, w.y), min_ignoring_nan(r.min.z, w.z)};
    r.max = {max_ignoring_nan(r.max.x, w.x), max_ignoring_nan(r.max.y, w.y), max_ignoring_nan(r.max.z, w.z)};
  }
  return r;
}

}  // namespace drevanto
