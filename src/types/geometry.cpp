#include "types/geometry.hpp"

#include <limits>

namespace drevanto {

Matrix3 Matrix3::arbitrary_axis(const Vector3& normal) {
  const Vector3 n = normal.normalize();
  constexpr double kThreshold = 1.0 / 64.0;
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

namespace {
// NaN loses against the other operand.
double min_ignoring_nan(double a, double b) { return std::isnan(b) ? a : (std::isnan(a) ? b : (b < a ? b : a)); }
double max_ignoring_nan(double a, double b) { return std::isnan(b) ? a : (std::isnan(a) ? b : (b > a ? b : a)); }
}  // namespace

BoundingBox3D BoundingBox3D::ocs_to_wcs(const BoundingBox3D& box, const Vector3& normal) {
  if (normal.x == 0.0 && normal.y == 0.0 && normal.z == 1.0) return box;
  const Matrix3 frame = Matrix3::arbitrary_axis(normal);
  constexpr double inf = std::numeric_limits<double>::infinity();
  BoundingBox3D r{{inf, inf, inf}, {-inf, -inf, -inf}};
  for (int i = 0; i < 8; ++i) {
    const Vector3 corner{(i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                         (i & 4) ? box.max.z : box.min.z};
    const Vector3 w = frame.ocs_to_wcs(corner);
    r.min = {min_ignoring_nan(r.min.x, w.x), min_ignoring_nan(r.min.y, w.y), min_ignoring_nan(r.min.z, w.z)};
    r.max = {max_ignoring_nan(r.max.x, w.x), max_ignoring_nan(r.max.y, w.y), max_ignoring_nan(r.max.z, w.z)};
  }
  return r;
}

}  // namespace drevanto
