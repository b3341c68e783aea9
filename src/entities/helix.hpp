#pragma once
#include "entities/entity.hpp"
#include "entities/spline.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

// The helix's own common data is the one written; that of the inner spline is not.
struct Helix final : EntityKind<Helix, EntityType::Helix> {
  EntityCommon common;
  Spline spline;
  Vector3 axis_base_point;
  Vector3 start_point;
  Vector3 axis_vector = Vector3::unit_z();
  double radius = 1.0;
  double turns = 3.0;
  double turn_height = 1.0;
  std::int32_t major_release = 29;
  std::int32_t maintenance_release = 0;
  // 1 right-handed, 0 left-handed.
  std::uint8_t handedness = 1;
  // Held when edited: 0 turn height, 1 turns, 2 height.
  std::uint8_t constraint = 0;

  std::string_view type_name() const override { return "HELIX"; }
};

}  // namespace drevanto::entities
