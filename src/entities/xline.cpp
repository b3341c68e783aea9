/*
 * Builds an XLine from two vectors, putting the direction through infinite_line_direction before
 * it is stored.
 */
#include "entities/xline.hpp"

#include "entities/ray.hpp"

namespace drevanto::entities {

XLine XLine::make(const Vector3& base_point, const Vector3& direction) {
  XLine x;
  x.base_point = base_point;
  x.direction = infinite_line_direction(direction);
  return x;
}

}  // namespace drevanto::entities
