#pragma once
#include <numbers>

#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

// Runs counter-clockwise from start to end angle (radians, from the object X axis).
struct Arc final : EntityKind<Arc, EntityType::Arc> {
  EntityCommon common;
  // Object coordinates of `normal`.
  Vector3 center;
  double radius = 1.0;
  double start_angle = 0.0;
  double end_angle = std::numbers::pi / 2.0;
  double thickness = 0.0;
  Vector3 normal = Vector3::unit_z();

  std::string_view type_name() const override { return "ARC"; }
};

}  // namespace drevanto::entities
