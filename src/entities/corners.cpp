/*
 * Compares the third corner with the fourth only, so other coinciding corners stay in the list and
 * keep their order.
 */
#include "entities/corners.hpp"

namespace drevanto::entities {

std::vector<Vector3> corner_list(const Vector3& first, const Vector3& second, const Vector3& third,
                                 const Vector3& fourth) {
  if ((third - fourth).length() < 1e-10) return {first, second, third};
  return {first, second, third, fourth};
}

}  // namespace drevanto::entities
