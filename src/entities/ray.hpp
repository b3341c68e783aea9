#pragma once
#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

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
