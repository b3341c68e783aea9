#include "entities/xline.hpp"

namespace drevanto::entities {

XLine XLine::make(const Vector3& base_point, const Vector3& direction) {
  XLine x;
  x.base_point = base_point;
  x.direction = direction.normalize();
  return x;
}

}  // namespace drevanto::entities
