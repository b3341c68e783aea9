/*
 * Writes a multileader, either as a whole entity record or as the context block alone for a
 * context-data object. Both ways share write_context_block, in which leader roots nest inside the
 * context and leader lines inside the roots, each level opened by a string ending in a brace and
 * closed by a string of its own. Many group codes recur from level to level with another meaning,
 * so a value is identified only by its place in the order. Groups that came with later releases
 * are gated by the target version.
 */
#include "io/dxf/writer/section_writer/entities/multileader_entities.hpp"

#include "io/dxf/writer/section_writer/entities/entity_head.hpp"

namespace drevanto::io::dxf::writer {

namespace {

// An Unknown target counts as older than every release, so the gated groups stay out. The
// comparison relies on DxfVersion being declared in release order.
bool from(DxfVersion target, DxfVersion v) { return target != DxfVersion::Unknown && target >= v; }

// The end point takes the code after the start's: start code 11 gives 11 and 12, start code 12
// gives 12 and 13.
WriteResult write_pair_points(DxfTextWriter& w, const entities::StartEndPointPair& p, std::int32_t start_code) {
  DXF_TRY(w.write_point3(start_code, p.start));
  return w.write_point3(start_code + 1, p.end);
}

WriteResult write_leader_line(DxfTextWriter& w, const entities::LeaderLine& l, bool entity_form) {
  // A line without extras is written from an empty set, so the groups below need no separate null
  // test.
  const entities::LeaderLineExtras& x = l.extras.value_or_empty();
  DXF_TRY(w.write_string(304, "LEADER_LINE{"));
  for (const Vector3& p : l.points) DXF_TRY(w.write_point3(10, p));
  DXF_TRY(write_leader_breaks(w, l));
  DXF_TRY(w.write_i32(91, l.index));
  DXF_TRY(w.write_i16(170, l.line_type));
  DXF_TRY(write_color_raw_i32(w, 92, l.color));
  // The test is for presence, not for value: a held handle of 0 is written in both forms. The
  // arrowhead handle below follows the same rule.
  if (entity_form || x.line_type_handle) DXF_TRY(w.write_handle(340, x.line_type_handle.value_or(0)));
  DXF_TRY(w.write_i16(171, l.line_weight.dxf_value()));
  DXF_TRY(w.write_double(40, x.arrowhead_size));
  if (entity_form || x.arrowhead_handle) DXF_TRY(w.write_handle(341, x.arrowhead_handle.value_or(0)));
  DXF_TRY(w.write_i32(93, x.override_flags));
  return w.write_string(305, "}");
}

WriteResult write_leader_root(DxfTextWriter& w, DxfVersion v, const entities::LeaderRoot& r, bool entity_form) {
  DXF_TRY(w.write_string(302, "LEADER{"));
  DXF_TRY(w.write_bool(290, r.has_last_line_point));
  DXF_TRY(w.write_bool(291, r.has_dogleg_vector));
  DXF_TRY(w.write_point3(10, r.last_line_point));
  DXF_TRY(w.write_point3(11, r.dogleg_vector));
  DXF_TRY(w.write_i32(90, r.index));
  // A root's breaks use 12 and 13, while those of a leader line use 11 and 12. No count precedes
  // them; they end where the dogleg length starts.
  for (const auto& p : r.breaks) DXF_TRY(write_pair_points(w, p, 12));
  DXF_TRY(w.write_double(40, r.dogleg_length));
  // The lines are written inside the root's braces, and 271 follows the last of them, so a group
  // added to the root must not land between a line's 304 and 305.
  for (const auto& l : r.lines) DXF_TRY(write_leader_line(w, l, entity_form));
  if (from(v, DxfVersion::AC1024)) DXF_TRY(w.write_i16(271, r.attachment_direction));
  return w.write_string(303, "}");
}

// The block both forms share; `entity_form` writes the leader lines' handles always.
WriteResult write_context_block(DxfTextWriter& w, DxfVersion v, const entities::MultiLeaderContext& c,
                                bool entity_form) {
  // This opening string is matched by the 301 at the end; whatever belongs to the context, the
  // leader roots included, has to be written between the two.
  DXF_TRY(w.write_string(300, "CONTEXT_DATA{"));
  DXF_TRY(w.write_double(40, c.scale));
  DXF_TRY(w.write_point3(10, c.base_point));
  DXF_TRY(w.write_double(41, c.text_height));
  DXF_TRY(w.write_double(140, c.arrowhead_size));
  DXF_TRY(w.write_double(145, c.landing_gap));
  DXF_TRY(w.write_i16(174, c.text_left_attachment));
  DXF_TRY(w.write_i16(175, c.text_right_attachment));
  DXF_TRY(w.write_i16(176, c.text_alignment));
  DXF_TRY(w.write_i16(177, c.block_connection));
  // The flag goes out in either case, since it tells a reader whether the text groups follow. The
  // block content further down works the same way and is independent: a context may carry text, a
  // block, both or neither.
  DXF_TRY(w.write_bool(290, c.has_text));
  if (c.has_text) {
    DXF_TRY(w.write_string(304, c.text));
    DXF_TRY(w.write_point3(11, c.text_normal));
    // An absent style handle leaves the group out in both forms; entity_form governs only the
    // handles of leader lines.
    if (c.text_style_handle) DXF_TRY(w.write_handle(340, *c.text_style_handle));
    DXF_TRY(w.write_point3(12, c.text_location));
    DXF_TRY(w.write_point3(13, c.text_direction));
    DXF_TRY(w.write_double(42, c.text_rotation));
    DXF_TRY(w.write_double(43, c.text_width));
    DXF_TRY(w.write_double(44, c.text_boundary_height));
    DXF_TRY(w.write_double(45, c.line_spacing_factor));
    DXF_TRY(w.write_i16(170, c.line_spacing_style));
    DXF_TRY(write_color_raw_i32(w, 90, c.text_color));
    DXF_TRY(w.write_i16(171, c.text_attachment));
    DXF_TRY(w.write_i16(172, c.flow_direction));
    DXF_TRY(write_color_raw_i32(w, 91, c.background_color));
    DXF_TRY(w.write_double(141, c.background_scale_factor));
    DXF_TRY(w.write_i32(92, c.background_transparency));
    DXF_TRY(w.write_bool(291, c.background_fill));
    DXF_TRY(w.write_bool(292, c.background_mask_fill));
    DXF_TRY(w.write_i16(173, c.column_type));
    DXF_TRY(w.write_bool(293, c.text_height_automatic));
    DXF_TRY(w.write_double(142, c.column_width));
    DXF_TRY(w.write_double(143, c.column_gutter));
    DXF_TRY(w.write_bool(294, c.column_flow_reversed));
    // One group per column without a count, so an empty list adds nothing.
    for (const double size : c.column_sizes) DXF_TRY(w.write_double(144, size));
    if (from(v, DxfVersion::AC1027)) DXF_TRY(w.write_bool(295, c.word_break));
  }
  DXF_TRY(w.write_bool(296, c.has_block));
  if (c.has_block) {
    if (c.block_handle) DXF_TRY(w.write_handle(341, *c.block_handle));
    DXF_TRY(w.write_point3(14, c.block_normal));
    DXF_TRY(w.write_point3(15, c.block_location));
    DXF_TRY(w.write_point3(16, c.block_scale));
    DXF_TRY(w.write_double(46, c.block_rotation));
    DXF_TRY(write_color_raw_i32(w, 93, c.block_color));
    // The matrix goes out as one 47 per element in the order in which it is stored; that order
    // carries the meaning, as nothing else labels the elements.
    for (const double m : c.block_transform) DXF_TRY(w.write_double(47, m));
  }
  DXF_TRY(w.write_point3(110, c.plane_origin));
  DXF_TRY(w.write_point3(111, c.plane_x_axis));
  DXF_TRY(w.write_point3(112, c.plane_y_axis));
  DXF_TRY(w.write_bool(297, c.normal_reversed));
  for (const auto& r : c.leader_roots) DXF_TRY(write_leader_root(w, v, r, entity_form));
  // These two come after the leader roots, apart from the left and right attachments near the top
  // of the block.
  if (from(v, DxfVersion::AC1024)) {
    DXF_TRY(w.write_i16(272, c.text_bottom_attachment));
    DXF_TRY(w.write_i16(273, c.text_top_attachment));
  }
  return w.write_string(301, "}");
}

}  // namespace

// The two sources are alternatives: with a single break record present, point_pairs is not looked
// at. A record with index 2 and one pair gives 90 2, then 11 and 12; a record without pairs still
// writes its 90.
WriteResult write_leader_breaks(DxfTextWriter& w, const entities::LeaderLine& l) {
  const entities::LeaderLineExtras& line = l.extras.value_or_empty();
  if (!line.breaks.empty()) {
    for (const auto& info : line.breaks) {
      DXF_TRY(w.write_i32(90, info.index));
      for (const auto& p : info.pairs) DXF_TRY(write_pair_points(w, p, 11));
    }
    return {};
  }
  // Without pairs the index is left out too, so an unbroken line adds no group here.
  if (line.point_pairs.empty()) return {};
  DXF_TRY(w.write_i32(90, line.point_pairs_index));
  for (const auto& p : line.point_pairs) DXF_TRY(write_pair_points(w, p, 11));
  return {};
}

WriteResult write_mleader_context(DxfTextWriter& w, DxfVersion version, const entities::MultiLeaderContext& c) {
  return write_context_block(w, version, c, false);
}

WriteResult write_multileader(DxfSectionWriter& s, const entities::MultiLeader& e, Handle owner) {
  DxfTextWriter& w = s.w;
  const DxfVersion v = s.version;
  DXF_TRY(w.write_string(0, "MULTILEADER"));
  DXF_TRY(write_entity_head(s, e.common, owner));
  DXF_TRY(w.write_string(100, "AcDbMLeader"));
  if (from(v, DxfVersion::AC1024)) DXF_TRY(w.write_i16(270, e.version));
  // The context block has to be closed before the entity's own groups start, because 340, 90, 170
  // and others occur in both.
  DXF_TRY(write_context_block(w, v, e.context, true));
  if (e.style_handle) DXF_TRY(w.write_handle(340, *e.style_handle));
  // The flags go out next to the values; the properties below are written whatever bits are set
  // here.
  DXF_TRY(w.write_i32(90, e.property_override_flags));
  DXF_TRY(w.write_i16(170, e.line_type));
  DXF_TRY(write_color_raw_i32(w, 91, e.line_color));
  // The held line type, ByBlock included (turning it into ByLayer would change how the leader
  // draws); the drawing's ByLayer line type only when none is held.
  const Handle held = e.line_type_handle.value_or(0);
  // A held handle of 0 counts as none. Held 1A gives 1A; none or 0 with a ByLayer line type of 15
  // gives 15; with both 0 the group is left out.
  const Handle line_type = held != 0 ? held : s.bylayer_linetype;
  if (line_type != 0) DXF_TRY(w.write_handle(341, line_type));
  DXF_TRY(w.write_i16(171, e.line_weight.dxf_value()));
  DXF_TRY(w.write_bool(290, e.enable_landing));
  DXF_TRY(w.write_bool(291, e.enable_dogleg));
  DXF_TRY(w.write_double(41, e.dogleg_length));
  // Here a present 0 also means none, whereas the style and block handles around it are tested for
  // presence only.
  if (e.arrowhead_handle && *e.arrowhead_handle != 0) DXF_TRY(w.write_handle(342, *e.arrowhead_handle));
  DXF_TRY(w.write_double(42, e.arrowhead_size));
  DXF_TRY(w.write_i16(172, e.content_type));
  if (e.text_style_handle) DXF_TRY(w.write_handle(343, *e.text_style_handle));
  DXF_TRY(w.write_i16(173, e.text_left_attachment));
  // The right attachment is a 32-bit group under 95, its left counterpart a 16-bit one under 173;
  // the two calls are not interchangeable.
  DXF_TRY(w.write_i32(95, e.text_right_attachment));
  DXF_TRY(w.write_i16(174, e.text_angle_type));
  DXF_TRY(w.write_i16(175, e.text_alignment));
  DXF_TRY(write_color_raw_i32(w, 92, e.text_color));
  DXF_TRY(w.write_bool(292, e.enable_frame_text));
  if (e.block_content_handle) DXF_TRY(w.write_handle(344, *e.block_content_handle));
  DXF_TRY(write_color_raw_i32(w, 93, e.block_color));
  DXF_TRY(w.write_point3(10, e.block_scale));
  DXF_TRY(w.write_double(43, e.block_rotation));
  DXF_TRY(w.write_double(45, e.scale_factor));
  DXF_TRY(w.write_i16(176, e.block_connection));
  DXF_TRY(w.write_bool(293, e.enable_annotation_scale));
  // Each override is a pair of groups. A missing handle is written as 0 so that every 94 keeps its
  // 345.
  for (const auto& o : e.arrowhead_overrides) {
    DXF_TRY(w.write_i32(94, o.index));
    DXF_TRY(w.write_handle(345, o.arrowhead_handle.value_or(0)));
  }
  for (const auto& a : e.block_attributes) {
    // The 330 starts each attribute, so it is written as 0 even when the definition is missing;
    // left out, the next three groups would seem to belong to the attribute before.
    DXF_TRY(w.write_handle(330, a.attribute_definition.value_or(0)));
    DXF_TRY(w.write_i16(177, a.index));
    DXF_TRY(w.write_double(44, a.width));
    DXF_TRY(w.write_string(302, a.text));
  }
  DXF_TRY(w.write_bool(294, e.text_direction_negative));
  DXF_TRY(w.write_i16(178, e.text_align_in_ipe));
  DXF_TRY(w.write_i16(179, e.text_attachment_point));
  if (from(v, DxfVersion::AC1024)) {
    DXF_TRY(w.write_i16(271, e.text_attachment_direction));
    DXF_TRY(w.write_i16(272, e.text_bottom_attachment));
    DXF_TRY(w.write_i16(273, e.text_top_attachment));
  }
  if (from(v, DxfVersion::AC1027)) DXF_TRY(w.write_bool(295, e.extend_leader_to_text));
  return {};
}

}  // namespace drevanto::io::dxf::writer
