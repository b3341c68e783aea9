#pragma once
#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

// An infinite line through the base point, both ways along the direction.
struct XLine final : EntityKind<XLine, EntityType::XLine> {
  EntityCommon common;
  Vector3 base_point;
  Vector3 direction;

  // The direction is stored normalised; a zero direction stays zero.
  static XLine make(const Vector3& base_point, const Vector3& direction);

  std::string_view type_name() const override { return "XLINE"; }
};

}  // namespace drevanto::entities
