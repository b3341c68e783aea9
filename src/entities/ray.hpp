#pragma once
#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

// The stored direction of a ray or xline: divided by its length, except that a vector already of
// unit length (to the last bits of its squared length) is kept as given, since dividing by a length
// of 1 +- 1 ulp moves a component by an ulp each time a file is read again. Zero stays zero.
Vector3 infinite_line_direction(const Vector3& direction);

// Starts at the base point and runs along the direction.
struct Ray final : EntityKind<Ray, EntityType::Ray> {
  EntityCommon common;
  Vector3 base_point;
  Vector3 direction;

  // The direction is stored normalised; a zero direction stays zero.
  static Ray make(const Vector3& base_point, const Vector3& direction);

  std::string_view type_name() const override { return "RAY"; }
};

}  // namespace drevanto::entities
