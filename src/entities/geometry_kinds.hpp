#pragma once
// The geometry of the two kinds whose rules are long enough for files of their own.
#include <cmath>
#include <numbers>

#include "entities/dimension.hpp"
#include "entities/hatch.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities::geometry {

inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

// An angle in radians brought into [0, 2 pi).
inline double wrap_angle(double a) {
  double r = std::fmod(a, kTwoPi);
  if (r < 0.0) r += kTwoPi;
  return r;
}

// Box of points folded per axis; NaN loses against a number. Empty gives the zero box.
class BoxBuilder {
 public:
  void add(const Vector3& p);
  bool empty() const { return empty_; }
  BoundingBox3D box() const { return empty_ ? BoundingBox3D{} : box_; }

 private:
  BoundingBox3D box_;
  bool empty_ = true;
};

// (Ax·d, Ay·d, Az·d) for the OCS of `normal`.
Vector3 ocs_offset(const Vector3& d, const Vector3& normal);

BoundingBox3D hatch_box(const Hatch& h);
void hatch_translate(Hatch& h, const Vector3& d);
void hatch_transform(Hatch& h, const Matrix4& m);

BoundingBox3D dimension_box(const Dimension& d);
void dimension_translate(Dimension& d, const Vector3& offset);
void dimension_transform(Dimension& d, const Matrix4& m);

}  // namespace drevanto::entities::geometry
