#pragma once
#include <vector>

#include "types/geometry.hpp"

namespace drevanto::entities {

// The corners of a three- or four-sided shape: three when the third and fourth coincide
// (closer than 1e-10), else all four, as stored.
std::vector<Vector3> corner_list(const Vector3& first, const Vector3& second, const Vector3& third,
                                 const Vector3& fourth);

}  // namespace drevanto::entities
