#pragma once
// MULTILEADER bodies and the annotation-context block they open with; the same block is the body
// of the multileader context-data object.
#include <cstdint>
#include <optional>
#include <vector>

#include "entities/multileader.hpp"
#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "types/color.hpp"
#include "types/dxf_version.hpp"
#include "types/geometry.hpp"
#include "types/handle.hpp"
#include "types/line_weight.hpp"

namespace drevanto::io::dwg {

// The entity body as the file holds it; raw codes are mapped by the builder.
struct MultiLeaderData {
  std::int16_t class_version = 2;
  entities::MultiLeaderContext context;
  std::optional<Handle> style_handle;
  std::int32_t property_override_flags = 0;
  std::int16_t leader_line_type = 0;
  Color leader_line_color;
  std::optional<Handle> leader_line_type_handle;
  std::int32_t leader_line_weight = 0;
  bool enable_landing = false;
  bool enable_dogleg = false;
  double landing_distance = 0.0;
  std::optional<Handle> arrowhead_handle;
  double arrowhead_size = 0.0;
  std::int16_t content_type = 0;
  std::optional<Handle> text_style_handle;
  std::int16_t text_left_attachment = 0;
  std::int16_t text_right_attachment = 0;
  std::int16_t text_angle_type = 0;
  std::int16_t text_alignment = 0;
  Color text_color;
  bool enable_frame_text = false;
  std::optional<Handle> block_content_handle;
  Color block_content_color;
  Vector3 block_content_scale;
  double block_content_rotation = 0.0;
  std::int16_t block_content_connection = 0;
  bool enable_annotation_scale = false;
  std::vector<entities::MultiLeaderArrowheadOverride> arrowhead_overrides;
  std::vector<entities::BlockAttribute> block_attributes;
  bool text_direction_negative = false;
  std::int16_t text_align_in_ipe = 0;
  std::int16_t text_attachment_point = 0;
  double scale_factor = 0.0;
  std::int16_t text_attachment_direction = 0;
  std::int16_t text_bottom_attachment = 9;
  std::int16_t text_top_attachment = 9;
  bool extend_leader_to_text = false;
};

// The context-data variant's flag field, read only by the probing reader.
struct MultiLeaderContextFlags {
  std::uint8_t leading_flags = 0;
  bool has_leading_flags = false;
};

// The annotation-context block. `probing` is set for the context-data object: a root count of 0
// is then followed by flag bits that give the real count. Never fails: faults stay in the
// reader's error slot and the block is completed from the fail-soft values.
entities::MultiLeaderContext read_multileader_context(DwgMergedReader& r, DwgVersion version, bool probing,
                                                      MultiLeaderContextFlags* flags = nullptr);
entities::LeaderRoot read_leader_root(DwgMergedReader& r, DwgVersion version);

// The body behind the common entity data.
MultiLeaderData read_multileader(DwgMergedReader& r, DwgVersion version, DxfVersion dxf_version);

// The low 16 bits of a DWG line weight: -1 by layer, -2 by block, -3 default, else explicit.
LineWeight multileader_line_weight(std::int32_t raw);

}  // namespace drevanto::io::dwg
