/*
 * Holds a circle in the plane given by its normal; a new one has radius 1, no thickness and the Z
 * axis as normal.
 */
#pragma once
#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

struct Circle final : EntityKind<Circle, EntityType::Circle> {
  EntityCommon common;
  // Object coordinates of `normal`.
  Vector3 center;
  double radius = 1.0;
  double thickness = 0.0;
  Vector3 normal = Vector3::unit_z();

  std::string_view type_name() const override { return "CIRCLE"; }
};

}  // namespace drevanto::entities
