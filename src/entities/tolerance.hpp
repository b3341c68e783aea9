#pragma once
#include <optional>
#include <string>

#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

// A feature-control frame.
struct Tolerance final : EntityKind<Tolerance, EntityType::Tolerance> {
  EntityCommon common;
  std::optional<Handle> dimension_style_handle;
  std::string text;
  std::string dimension_style_name = "Standard";
  Vector3 insertion_point;
  Vector3 direction{1.0, 0.0, 0.0};
  Vector3 normal = Vector3::unit_z();
  // Read from release-13 and release-14 records only; not written.
  double text_height = 0.18;
  double dimension_gap = 0.09;
  std::int16_t legacy_value = 0;

  std::string_view type_name() const override { return "TOLERANCE"; }
};

}  // namespace drevanto::entities
