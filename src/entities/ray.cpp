/*
 * Builds rays whose direction has gone through `infinite_line_direction`; assigning the field
 * directly skips that step.
 */
#include "entities/ray.hpp"

namespace drevanto::entities {

Vector3 infinite_line_direction(const Vector3& direction) {
  constexpr double kUnitSlack = 4.0 * 2.220446049250313e-16;
  const double sq = direction.length_squared();
  // (0.6, 0.8, 0) returns as given; (3, 4, 0) is divided by 5.
  if (sq > 1.0 - kUnitSlack && sq < 1.0 + kUnitSlack) return direction;
  return direction.normalize();
}

Ray Ray::make(const Vector3& base_point, const Vector3& direction) {
  Ray r;
  r.base_point = base_point;
  r.direction = infinite_line_direction(direction);
  return r;
}

}  // namespace drevanto::entities
