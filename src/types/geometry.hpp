#pragma once
#include <array>
#include <cmath>

namespace drevanto {

struct Vector2 {
  double x = 0.0;
  double y = 0.0;

  friend constexpr bool operator==(const Vector2&, const Vector2&) = default;
  constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator*(double s) const { return {x * s, y * s}; }
};

struct Vector3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  friend constexpr bool operator==(const Vector3&, const Vector3&) = default;
  constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(double s) const { return {x * s, y * s, z * s}; }

  static constexpr Vector3 unit_z() { return {0.0, 0.0, 1.0}; }

  constexpr double dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
  constexpr double length_squared() const { return dot(*this); }
  double length() const { return std::sqrt(length_squared()); }

  static constexpr Vector3 cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  // Divides by the length when the squared length is above zero; a zero vector stays zero.
  Vector3 normalize() const {
    const double sq = length_squared();
    if (sq > 0.0) {
      const double len = std::sqrt(sq);
      return {x / len, y / len, z / len};
    }
    return *this;
  }
};

// Row-major OCS frame: columns are the OCS X, Y and Z axes expressed in WCS.
struct Matrix3 {
  std::array<std::array<double, 3>, 3> m{};

  friend bool operator==(const Matrix3&, const Matrix3&) = default;

  static constexpr Matrix3 identity() {
    Matrix3 r;
    r.m[0][0] = r.m[1][1] = r.m[2][2] = 1.0;
    return r;
  }
  // The arbitrary axis algorithm of the DXF format (threshold 1/64).
  static Matrix3 arbitrary_axis(const Vector3& normal);

  Vector3 column(int c) const { return {m[0][c], m[1][c], m[2][c]}; }
  Vector3 ocs_to_wcs(const Vector3& p) const;
  Vector3 wcs_to_ocs(const Vector3& q) const;
};

// Row-major transform of column vectors; translation in the last column. A*B applies B first.
struct Matrix4 {
  std::array<std::array<double, 4>, 4> m{};

  friend bool operator==(const Matrix4&, const Matrix4&) = default;

  static constexpr Matrix4 identity() {
    Matrix4 r;
    r.m[0][0] = r.m[1][1] = r.m[2][2] = r.m[3][3] = 1.0;
    return r;
  }
  static Matrix4 translation(const Vector3& v);
  static Matrix4 scaling(const Vector3& s);

  static Matrix4 multiply(const Matrix4& a, const Matrix4& b);
  Matrix4 operator*(const Matrix4& b) const { return multiply(*this, b); }

  // Divides by the homogeneous coordinate, taken as 1 when its magnitude is below 1e-10.
  Vector3 transform_point(const Vector3& p) const;
  // Upper-left 3x3 only: no translation, no division.
  Vector3 transform_direction(const Vector3& d) const;
  // Determinant of the upper-left 3x3; negative for a mirroring transform.
  double linear_determinant() const;

  // The inverse transpose of the linear part applied to `n`, made unit length; `n` unchanged
  // when the linear part is singular or the image vanishes.
  Vector3 transform_normal(const Vector3& n) const;
  // Length of the image of the world X unit vector: the one factor sizes are scaled by.
  double x_axis_scale() const;
  // A point in the OCS of `old_normal` mapped and re-expressed in the OCS of `new_normal`.
  Vector3 transform_ocs_point(const Vector3& old_normal, const Vector3& new_normal, const Vector3& p) const;
  // An OCS angle carried from one OCS into the other; unchanged when its image vanishes.
  double transform_ocs_angle(const Vector3& old_normal, const Vector3& new_normal, double a) const;
  // An annotation rotation through the world X-Y block; unchanged when its image vanishes.
  double transform_rotation(double a) const;
};

struct BoundingBox3D {
  Vector3 min;
  Vector3 max;

  friend bool operator==(const BoundingBox3D&, const BoundingBox3D&) = default;

  // The WCS box enclosing a box given in the OCS of `normal`.
  static BoundingBox3D ocs_to_wcs(const BoundingBox3D& box, const Vector3& normal);
};

}  // namespace drevanto
