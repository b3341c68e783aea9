#pragma once
#include <optional>
#include <string>

#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

// Alignment values above these are stored as 0 by the DXF reader.
inline constexpr std::uint8_t kMaxVerticalAlignment = 3;
inline constexpr std::uint8_t kMaxHorizontalAlignment = 5;

struct Text final : EntityKind<Text, EntityType::Text> {
  EntityCommon common;
  // Object coordinates.
  std::optional<Vector3> alignment_point;
  std::string value;
  std::string style = "Standard";
  // Object coordinates.
  Vector3 insertion_point;
  double height = 1.0;
  double rotation = 0.0;
  double width_factor = 1.0;
  double oblique_angle = 0.0;
  Vector3 normal = Vector3::unit_z();
  double thickness = 0.0;
  // 2 backwards, 4 upside down.
  std::uint16_t generation_flags = 0;
  // 0 baseline, 1 bottom, 2 middle, 3 top.
  std::uint8_t vertical_alignment = 0;
  // 0 left, 1 centre, 2 right, 3 aligned, 4 middle, 5 fit.
  std::uint8_t horizontal_alignment = 0;

  std::string_view type_name() const override { return "TEXT"; }
};

}  // namespace drevanto::entities
