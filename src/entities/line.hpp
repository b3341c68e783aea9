/*
 * Holds a line as two points, with a thickness and a normal that starts as the Z axis.
 */
#pragma once
#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

struct Line final : EntityKind<Line, EntityType::Line> {
  EntityCommon common;
  Vector3 start;
  Vector3 end;
  double thickness = 0.0;
  Vector3 normal = Vector3::unit_z();

  std::string_view type_name() const override { return "LINE"; }
};

}  // namespace drevanto::entities
