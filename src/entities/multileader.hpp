#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "entities/entity.hpp"
#include "types/geometry.hpp"
#include "types/shared_optional.hpp"

namespace drevanto::entities {

struct StartEndPointPair {
  Vector3 start;
  Vector3 end;
};

struct LeaderLineBreakInfo {
  std::vector<StartEndPointPair> pairs;
  std::int32_t index = 0;
};

// The values of a leader line that most lines leave empty or share: kept apart, so that a line
// of a few bits costs a few bytes.
struct LeaderLineExtras {
  std::optional<Handle> line_type_handle;
  std::optional<Handle> arrowhead_handle;
  std::vector<LeaderLineBreakInfo> breaks;
  double arrowhead_size = 0.0;
  std::int32_t override_flags = 0;
  // Written only when `breaks` is empty.
  std::vector<StartEndPointPair> point_pairs;
  std::int32_t point_pairs_index = 0;
  // Break records the DWG record gives for the line; not written.
  std::int32_t break_count = 0;
};

// One LEADER_LINE{ block; an empty `extras` holds the defaults.
struct LeaderLine {
  std::vector<Vector3> points;
  SharedOptional<LeaderLineExtras> extras;
  LineWeight line_weight;
  Color color;
  std::int32_t index = 0;
  std::int16_t line_type = 0;
};
// A line of no points and no breaks is 6 bits of a DWG record: 64 times that is 48 bytes.
static_assert(sizeof(LeaderLine) <= 48);

// One LEADER{ block.
struct LeaderRoot {
  std::vector<StartEndPointPair> breaks;
  std::vector<LeaderLine> lines;
  Vector3 last_line_point;
  Vector3 dogleg_vector;
  double dogleg_length = 0.0;
  std::int32_t index = 0;
  std::int16_t attachment_direction = 0;
  bool has_last_line_point = false;
  bool has_dogleg_vector = false;
};

struct BlockAttribute {
  std::optional<Handle> attribute_definition;
  std::string text;
  double width = 0.0;
  std::int16_t index = 0;
};

struct MultiLeaderArrowheadOverride {
  std::optional<Handle> arrowhead_handle;
  std::int32_t index = 0;
  // Set when the override falls back to the style's arrowhead; DXF has no group for it.
  bool is_default = false;
};

inline constexpr std::array<double, 16> kIdentityMatrix16 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The annotation context (CONTEXT_DATA{), also the body of the multileader context-data object.
struct MultiLeaderContext {
  std::optional<Handle> text_style_handle;
  std::optional<Handle> block_handle;
  std::vector<LeaderRoot> leader_roots;
  std::string text;
  std::vector<double> column_sizes;
  double scale = 1.0;
  Vector3 base_point;
  Vector3 text_normal = Vector3::unit_z();
  Vector3 text_location;
  Vector3 text_direction{1.0, 0.0, 0.0};
  double text_rotation = 0.0;
  double text_height = 0.18;
  double text_width = 0.0;
  double text_boundary_height = 0.0;
  double line_spacing_factor = 1.0;
  Vector3 block_normal = Vector3::unit_z();
  Vector3 block_location;
  Vector3 block_scale{1.0, 1.0, 1.0};
  double block_rotation = 0.0;
  double column_width = 0.0;
  double column_gutter = 0.0;
  double background_scale_factor = 1.5;
  Vector3 plane_origin;
  Vector3 plane_x_axis{1.0, 0.0, 0.0};
  Vector3 plane_y_axis{0.0, 1.0, 0.0};
  double arrowhead_size = 0.18;
  double landing_gap = 0.09;
  // Row by row; written as sixteen 47 groups in stored order.
  std::array<double, 16> block_transform = kIdentityMatrix16;
  Color text_color = Color::by_block();
  Color block_color = Color::by_block();
  Color background_color = Color::by_block();
  std::int32_t background_transparency = 0;
  std::int16_t line_spacing_style = 1;
  std::int16_t block_connection = 0;
  std::int16_t text_attachment = 2;
  std::int16_t text_alignment = 0;
  std::int16_t flow_direction = 1;
  std::int16_t text_left_attachment = 2;
  std::int16_t text_right_attachment = 2;
  std::int16_t text_top_attachment = 9;
  std::int16_t text_bottom_attachment = 9;
  std::int16_t column_type = 0;
  bool has_text = false;
  bool text_height_automatic = false;
  bool word_break = true;
  bool has_block = false;
  bool column_flow_reversed = false;
  bool background_fill = false;
  bool background_mask_fill = false;
  bool normal_reversed = false;
};

struct MultiLeader final : EntityKind<MultiLeader, EntityType::MultiLeader> {
  EntityCommon common;
  std::optional<Handle> style_handle;
  MultiLeaderContext context;
  std::optional<Handle> line_type_handle;
  std::optional<Handle> arrowhead_handle;
  std::optional<Handle> text_style_handle;
  std::optional<Handle> block_content_handle;
  std::vector<BlockAttribute> block_attributes;
  std::vector<MultiLeaderArrowheadOverride> arrowhead_overrides;
  double dogleg_length = 0.36;
  double arrowhead_size = 0.18;
  // A length: scaled with the record's other sizes; not written.
  double unattached_width = 0.18;
  double block_rotation = 0.0;
  Vector3 block_scale{1.0, 1.0, 1.0};
  double scale_factor = 1.0;
  LineWeight line_weight = LineWeight::by_layer();
  Color line_color = Color::by_block();
  Color text_color = Color::by_block();
  Color block_color = Color::by_block();
  std::int32_t property_override_flags = 0;
  // 0 horizontal, 1 vertical.
  std::int16_t text_attachment_direction = 0;
  // 0 block extents, 1 insertion point.
  std::int16_t block_connection = 0;
  // 0 invisible, 1 straight, 2 spline.
  std::int16_t line_type = 1;
  std::int16_t text_attachment_point = 2;
  std::int16_t text_alignment = 0;
  std::int16_t text_angle_type = 1;
  // 0 none, 1 block, 2 multiline text, 3 tolerance.
  std::int16_t content_type = 2;
  std::int16_t text_left_attachment = 2;
  std::int16_t text_right_attachment = 2;
  std::int16_t text_top_attachment = 9;
  std::int16_t text_bottom_attachment = 9;
  std::int16_t version = 2;
  std::int16_t text_align_in_ipe = 0;
  bool enable_landing = true;
  bool enable_dogleg = true;
  bool enable_frame_text = false;
  bool text_direction_negative = false;
  bool enable_annotation_scale = false;
  bool extend_leader_to_text = false;

  std::string_view type_name() const override { return "MULTILEADER"; }
};

// Value domains of multileader fields: the one rule both readers apply.
constexpr std::int16_t normalize_mleader_content_type(std::int32_t v) {
  return (v >= 0 && v <= 3) ? static_cast<std::int16_t>(v) : 0;
}
constexpr std::int16_t normalize_mleader_text_attachment(std::int32_t v) {
  return (v >= 0 && v <= 10) ? static_cast<std::int16_t>(v) : 2;
}
// Text angle type and leader line type: 0 and 2 stay, any other gives 1.
constexpr std::int16_t normalize_mleader_zero_or_two_else_one(std::int32_t v) {
  return (v == 0 || v == 2) ? static_cast<std::int16_t>(v) : 1;
}
constexpr std::int16_t normalize_mleader_text_alignment(std::int32_t v) {
  return (v == 1 || v == 2) ? static_cast<std::int16_t>(v) : 0;
}
constexpr std::int16_t normalize_mleader_text_attachment_point(std::int32_t v) {
  return (v == 1 || v == 3) ? static_cast<std::int16_t>(v) : 2;
}
// Text attachment direction and block connection: 1 stays, any other gives 0.
constexpr std::int16_t normalize_mleader_one_else_zero(std::int32_t v) { return v == 1 ? 1 : 0; }

}  // namespace drevanto::entities
