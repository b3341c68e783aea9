/*
 * Decodes an MLEADERSTYLE body in two steps: the first function reads the stored values in stream
 * order into a plain struct, and the second carries them over to the document's style without
 * touching the reader. Two version scales decide which fields are present: the DWG family governs
 * the style version and the late attachment codes, the DXF version the final flag. Fields that are
 * not stored travel on with the struct's defaults.
 */
#include "io/dwg/dwg_stream_readers/object_reader/objects/mleader_style.hpp"

#include "io/dwg/dwg_stream_readers/object_reader/entities/multileader.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

MLeaderStyleData read_multileader_style(DwgMergedReader& r, DwgVersion version, DxfVersion dxf_version) {
  using namespace fields;
  MLeaderStyleData d;
  // Families before AC24 store no style version and keep the struct's default of 2.
  if (version >= DwgVersion::AC24) d.style_version = bs(r);
  d.content_type = bs(r);
  d.multileader_draw_order = bs(r);
  d.leader_draw_order = bs(r);
  d.max_leader_points = bl(r);
  d.first_segment_angle = bd(r);
  d.second_segment_angle = bd(r);
  d.leader_type = bs(r);
  d.leader_line_color = cmc(r);
  d.leader_linetype_handle = h(r);
  d.leader_line_weight = bl(r);
  d.enable_landing = b(r);
  d.landing_gap = bd(r);
  d.enable_dogleg = b(r);
  d.dogleg_length = bd(r);
  d.description = t(r);
  d.arrowhead_handle = h(r);
  d.arrowhead_size = bd(r);
  d.default_text = t(r);
  d.text_style_handle = h(r);
  d.text_left_attachment = bs(r);
  d.text_right_attachment = bs(r);
  d.text_angle_type = bs(r);
  d.text_alignment = bs(r);
  d.text_color = cmc(r);
  d.text_height = bd(r);
  d.text_frame = b(r);
  d.text_align_always_left = b(r);
  d.align_space = bd(r);
  d.block_handle = h(r);
  d.block_color = cmc(r);
  // Separate statements fix the order x, y, z in which the three scales are taken.
  d.block_scale.x = bd(r);
  d.block_scale.y = bd(r);
  d.block_scale.z = bd(r);
  d.enable_block_scale = b(r);
  d.block_rotation = bd(r);
  d.enable_block_rotation = b(r);
  d.block_connection = bs(r);
  d.scale_factor = bd(r);
  // The annotative bit comes first: read the other way round, the drawings' "Annotative" style
  // would lose its annotative flag and gain an override flag it does not have.
  d.annotative = b(r);
  d.property_changed = b(r);
  d.break_gap = bd(r);
  // The same family test as for the style version at the start of the body; older families keep 0
  // in all three.
  if (version >= DwgVersion::AC24) {
    d.text_attachment_direction = bs(r);
    d.bottom_attachment = bs(r);
    d.top_attachment = bs(r);
  }
  // The one field that depends on the DXF version, so the caller has to supply both versions. It
  // is the last read and moves no other field.
  if (dxf_version >= DxfVersion::AC1027) d.extended_flag = b(r);
  return d;
}

// Takes no version: a body from before AC24 arrives with style_version 2 and the three late
// attachment codes at 0, and these are copied like stored values.
objects::MLeaderStyle mleader_style_from_data(const MLeaderStyleData& d) {
  objects::MLeaderStyle m;
  m.description = d.description;
  m.default_text = d.default_text;
  m.content_type = d.content_type;
  m.draw_mleader_order = d.multileader_draw_order;
  m.draw_leader_order = d.leader_draw_order;
  m.max_leader_points = d.max_leader_points;
  m.first_segment_angle = d.first_segment_angle;
  m.second_segment_angle = d.second_segment_angle;
  m.leader_line_type = d.leader_type;
  m.leader_line_color = d.leader_line_color;
  m.leader_line_type_handle = d.leader_linetype_handle;
  // The one value that is converted during the copy; the stored integer is not assigned as it is.
  m.leader_line_weight = multileader_line_weight(d.leader_line_weight);
  m.landing_enabled = d.enable_landing;
  m.landing_gap = d.landing_gap;
  m.dogleg_enabled = d.enable_dogleg;
  m.dogleg_length = d.dogleg_length;
  m.arrowhead_handle = d.arrowhead_handle;
  m.arrowhead_size = d.arrowhead_size;
  m.text_style_handle = d.text_style_handle;
  m.text_left_attachment = d.text_left_attachment;
  m.text_right_attachment = d.text_right_attachment;
  m.text_angle_type = d.text_angle_type;
  m.text_alignment = d.text_alignment;
  m.text_color = d.text_color;
  m.text_height = d.text_height;
  m.text_frame = d.text_frame;
  m.always_align_text_left = d.text_align_always_left;
  m.align_space = d.align_space;
  m.block_handle = d.block_handle;
  m.block_color = d.block_color;
  m.block_scale = d.block_scale;
  m.block_scale_enabled = d.enable_block_scale;
  m.block_rotation = d.block_rotation;
  m.block_rotation_enabled = d.enable_block_rotation;
  m.block_connection_type = d.block_connection;
  // Names differ between the two types: scale_factor becomes overall_scale, property_changed
  // becomes property_overridden and extended_flag becomes text_extended.
  m.overall_scale = d.scale_factor;
  m.property_overridden = d.property_changed;
  m.annotative = d.annotative;
  m.break_gap = d.break_gap;
  m.text_attachment_direction = d.text_attachment_direction;
  m.text_bottom_attachment = d.bottom_attachment;
  m.text_top_attachment = d.top_attachment;
  m.style_version = d.style_version;
  m.text_extended = d.extended_flag;
  // Has to stay behind the last assignment, since it works on the finished style; a member copied
  // after it would not be covered.
  m.settle_choices();
  return m;
}

}  // namespace drevanto::io::dwg
