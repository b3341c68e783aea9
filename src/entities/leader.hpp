#pragma once
#include <string>
#include <vector>

#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

struct Leader final : EntityKind<Leader, EntityType::Leader> {
  EntityCommon common;
  std::string dimstyle_name = "Standard";
  std::vector<Vector3> vertices;
  double text_height = 2.5;
  double text_width = 0.0;
  Handle annotation_handle = 0;
  Vector3 normal = Vector3::unit_z();
  Vector3 horizontal_direction{1.0, 0.0, 0.0};
  Vector3 block_offset;
  Vector3 annotation_offset;
  // From DWG; not written.
  Vector3 end_point_projection;
  Color byline_color = Color::by_layer();
  bool arrowhead_enabled = true;
  // 0 straight segments, 1 spline.
  std::uint8_t path_type = 0;
  bool hookline_direction = false;
  bool has_hookline = false;
  // 0 text, 1 tolerance, 2 block reference, 3 none.
  std::uint8_t annotation_type = 0;
  // Further DWG values, kept and not written: two reals, three 16-bit integers (the first is
  // read for every release) and five bits (the record's leading bit first).
  double dwg_real_1 = 0.0;
  double dwg_real_2 = 0.0;
  std::int16_t dwg_int_common = 0;
  std::int16_t dwg_int_2 = 0;
  std::int16_t dwg_int_3 = 0;
  bool dwg_leading_bit = false;
  bool dwg_bit_2 = false;
  bool dwg_bit_3 = false;
  bool dwg_bit_4 = false;
  bool dwg_bit_5 = false;

  std::string_view type_name() const override { return "LEADER"; }
};

// An annotation type outside 0..3 becomes 0, whichever reader read it.
constexpr std::uint8_t normalize_leader_annotation_type(std::int32_t v) {
  return (v >= 0 && v <= 3) ? static_cast<std::uint8_t>(v) : 0;
}

}  // namespace drevanto::entities
