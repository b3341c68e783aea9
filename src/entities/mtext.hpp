#pragma once
#include <optional>
#include <string>
#include <vector>

#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

struct MText final : EntityKind<MText, EntityType::MText> {
  EntityCommon common;
  std::optional<double> rectangle_height;
  // World X direction; when absent the writer derives it from `rotation`.
  std::optional<Vector3> direction;
  std::string value;
  std::string style = "Standard";
  std::vector<double> column_heights;
  double column_width = 0.0;
  double column_gutter = 0.0;
  std::int32_t column_count = 0;
  // 0 none, 1 static, 2 dynamic.
  std::uint16_t column_type = 0;
  std::uint8_t column_flow_reversed = 0;
  std::uint8_t column_auto_height = 0;
  // World coordinates.
  Vector3 insertion_point;
  double height = 1.0;
  double rectangle_width = 10.0;
  double rotation = 0.0;
  double line_spacing_factor = 1.0;
  Vector3 normal = Vector3::unit_z();
  double background_scale = 1.5;
  double horizontal_width = 0.0;
  double vertical_height = 0.0;
  Color background_color = Color::by_layer();
  // The background groups are written only when this is not 0.
  std::uint32_t background_fill_flags = 0;
  std::uint32_t background_transparency = 0;
  std::uint16_t line_spacing_style = 1;
  // Set only from DWG records of release 2018 and later.
  std::uint8_t is_annotative = 0;
  std::uint8_t drawing_direction = 1;
  // 1 top left .. 9 bottom right.
  std::uint8_t attachment_point = 1;

  std::string_view type_name() const override { return "MTEXT"; }
};

}  // namespace drevanto::entities
