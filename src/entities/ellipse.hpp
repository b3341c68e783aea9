#pragma once
#include <numbers>

#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

struct Ellipse final : EntityKind<Ellipse, EntityType::Ellipse> {
  EntityCommon common;
  // World coordinates.
  Vector3 center;
  // End of the major axis relative to the centre.
  Vector3 major_axis{1.0, 0.0, 0.0};
  // Minor over major axis length.
  double ratio = 0.5;
  double start_parameter = 0.0;
  double end_parameter = 2.0 * std::numbers::pi;
  Vector3 normal = Vector3::unit_z();

  std::string_view type_name() const override { return "ELLIPSE"; }
};

}  // namespace drevanto::entities
