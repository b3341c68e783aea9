#pragma once
#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

struct Point final : EntityKind<Point, EntityType::Point> {
  EntityCommon common;
  Vector3 location;
  double thickness = 0.0;
  Vector3 normal = Vector3::unit_z();
  // Radians, from either reader; the driver turns it into degrees for the writer.
  double x_axis_angle = 0.0;

  std::string_view type_name() const override { return "POINT"; }
};

}  // namespace drevanto::entities
