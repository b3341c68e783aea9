#include "entities/ray.hpp"

namespace drevanto::entities {

Ray Ray::make(const Vector3& base_point, const Vector3& direction) {
  Ray r;
  r.base_point = base_point;
  r.direction = direction.normalize();
  return r;
}

}  // namespace drevanto::entities
