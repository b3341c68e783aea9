/*
 * Writes VIEWPORT and LEADER records. A viewport first settles its id, because the status word may
 * be derived from it, and then follows one of two layouts, split at AC1015, with further groups
 * added from AC1018 and AC1021 on. Optional references to other records are checked against the
 * section writer, so that a handle is written only if it is set and admitted to the output.
 */
#include "io/dxf/writer/section_writer/entities/viewport_leader_entities.hpp"

#include <algorithm>

#include "io/dxf/writer/section_writer/entities/entity_head.hpp"

namespace drevanto::io::dxf::writer {
namespace {

// An exact comparison: a vector with even a tiny component counts as set and is written.
bool is_zero(const Vector3& v) { return v.x == 0.0 && v.y == 0.0 && v.z == 0.0; }

// The vertex count group is 16 bits wide; a longer list is cut so that count and points agree.
constexpr std::size_t kMaxLeaderVertices = 32767;

}  // namespace

// The test for 0 is made on the 16-bit value that will be written. The numbering in viewport_ids
// must be filled before this call; with a stored id of 0 and an entry of 3 for the handle the
// result is 3, and without an entry it is 0.
std::int16_t viewport_output_id(const DxfSectionWriter& s, const entities::Viewport& e) {
  const auto stored = static_cast<std::int16_t>(e.id);
  if (stored != 0) return stored;
  const auto it = s.viewport_ids.find(e.common.handle);
  return it == s.viewport_ids.end() ? std::int16_t{0} : it->second;
}

WriteResult write_viewport(DxfSectionWriter& s, const entities::Viewport& e, Handle owner) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "VIEWPORT"));
  DXF_TRY(write_entity_head(s, e.common, owner));
  DXF_TRY(w.write_string(100, "AcDbViewport"));
  const std::int16_t id = viewport_output_id(s, e);
  std::int16_t status = 0;
  // An explicit status value wins over the flags. Without one, an always-enabled viewport with id
  // 3 gets 3, or -1 when it is off, and a viewport that is not always enabled gets 0.
  if (e.status_value) {
    status = *e.status_value;
  } else if (e.status.always_enabled) {
    status = e.off ? std::int16_t{-1} : id;
  }
  // The CAD program's release-13 files give the status once more ahead of the centre.
  if (s.version == DxfVersion::AC1012) DXF_TRY(w.write_i16(68, status));
  DXF_TRY(w.write_point3(10, e.center));
  DXF_TRY(w.write_double(40, e.width));
  DXF_TRY(w.write_double(41, e.height));
  DXF_TRY(w.write_i16(68, status));
  DXF_TRY(w.write_i16(69, id));
  // From release 2000 on, the CAD program's own layout: the status word after the circle sides,
  // then the style sheet, and every UCS group whatever its value.
  const bool full_layout = s.at_least(DxfVersion::AC1015);
  // The status bits go out once per record: here for releases before AC1015, after the frozen
  // layers for the others.
  if (!full_layout) DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(e.status.bits())));

  DXF_TRY(w.write_point2(12, e.view_center.x, e.view_center.y));
  DXF_TRY(w.write_point2(13, e.snap_base.x, e.snap_base.y));
  DXF_TRY(w.write_point2(14, e.snap_spacing.x, e.snap_spacing.y));
  DXF_TRY(w.write_point2(15, e.grid_spacing.x, e.grid_spacing.y));
  DXF_TRY(w.write_point3(16, e.view_direction));
  DXF_TRY(w.write_point3(17, e.view_target));
  DXF_TRY(w.write_double(42, e.lens_length));
  DXF_TRY(w.write_double(43, e.front_clip));
  DXF_TRY(w.write_double(44, e.back_clip));
  DXF_TRY(w.write_double(45, e.view_height));
  DXF_TRY(w.write_double(50, e.snap_angle * kRadToDeg));
  DXF_TRY(w.write_double(51, e.twist_angle * kRadToDeg));
  DXF_TRY(w.write_i16(72, static_cast<std::int16_t>(e.circle_zoom_percent)));
  // References to records the output does not hold would dangle; they are left out.
  for (const Handle layer : e.frozen_layers) {
    // Layers are tested one by one, so a dropped layer does not affect the rest of the list.
    if (layer != 0 && s.admits(layer)) DXF_TRY(w.write_handle(331, layer));
  }
  if (full_layout) DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(e.status.bits())));
  if (e.clip_boundary_handle != 0 && s.admits(e.clip_boundary_handle)) {
    DXF_TRY(w.write_handle(340, e.clip_boundary_handle));
  }
  if (full_layout) {
    DXF_TRY(w.write_string(1, e.style_sheet));
    DXF_TRY(w.write_byte(281, e.render_mode));
    DXF_TRY(w.write_i16(71, e.ucs_per_viewport ? 1 : 0));
    DXF_TRY(w.write_i16(74, e.ucs_at_origin ? 1 : 0));
    DXF_TRY(w.write_point3(110, e.ucs_origin));
    DXF_TRY(w.write_point3(111, e.ucs_x_axis));
    DXF_TRY(w.write_point3(112, e.ucs_y_axis));
    DXF_TRY(w.write_i16(79, static_cast<std::int16_t>(e.ucs_ortho_type)));
    DXF_TRY(w.write_double(146, e.elevation));
    if (s.at_least(DxfVersion::AC1018)) DXF_TRY(w.write_i16(170, static_cast<std::int16_t>(e.shade_plot_mode)));
  } else {
    // The older layout writes UCS groups only when they differ from 0 or false, and has no style
    // sheet, 74, 79 or 170 group.
    DXF_TRY(w.write_byte(281, e.render_mode));
    if (e.ucs_per_viewport) DXF_TRY(w.write_i16(71, 1));
    if (!is_zero(e.ucs_origin)) DXF_TRY(w.write_point3(110, e.ucs_origin));
    if (!is_zero(e.ucs_x_axis)) DXF_TRY(w.write_point3(111, e.ucs_x_axis));
    if (!is_zero(e.ucs_y_axis)) DXF_TRY(w.write_point3(112, e.ucs_y_axis));
    if (e.elevation != 0.0) DXF_TRY(w.write_double(146, e.elevation));
  }
  if (e.major_grid_lines != 0) DXF_TRY(w.write_i16(61, static_cast<std::int16_t>(e.major_grid_lines)));
  // The record ends here for releases before AC1021, so groups meant for older files too must be
  // written above this line.
  if (!s.at_least(DxfVersion::AC1021)) return {};
  // From release 2007 on the viewport carries its visual style and lighting.
  if (e.visual_style_handle != 0 && s.admits(e.visual_style_handle)) DXF_TRY(w.write_handle(348, e.visual_style_handle));
  DXF_TRY(w.write_bool(292, e.default_lighting));
  DXF_TRY(w.write_byte(282, static_cast<std::uint8_t>(e.default_lighting_type)));
  DXF_TRY(w.write_double(141, e.brightness));
  DXF_TRY(w.write_double(142, e.contrast));
  DXF_TRY(w.write_aci_color(63, e.ambient_light_color));
  // A true colour takes two groups, 63 and then 421 with the full colour value.
  if (e.ambient_light_color.is_true_color())
    DXF_TRY(w.write_i32(421, static_cast<std::int32_t>(e.ambient_light_color.true_color_value())));
  return {};
}

// Writes the vertex count directly before the points it announces. The annotation handle and the
// byline colour are optional and come last.
WriteResult write_leader(DxfSectionWriter& s, const entities::Leader& e, Handle owner) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "LEADER"));
  DXF_TRY(write_entity_head(s, e.common, owner));
  DXF_TRY(w.write_string(100, "AcDbLeader"));
  DXF_TRY(w.write_string(3, e.dimstyle_name));
  DXF_TRY(w.write_i16(71, e.arrowhead_enabled ? 1 : 0));
  DXF_TRY(w.write_i16(72, e.path_type));
  DXF_TRY(w.write_i16(73, e.annotation_type));
  DXF_TRY(w.write_i16(74, e.hookline_direction ? 1 : 0));
  DXF_TRY(w.write_i16(75, e.has_hookline ? 1 : 0));
  DXF_TRY(w.write_double(40, e.text_height));
  DXF_TRY(w.write_double(41, e.text_width));
  // A list of 40000 vertices gives a count of 32767 and the first 32767 points. The same n drives
  // the count and the loop, which keeps the two in step.
  const std::size_t n = std::min(e.vertices.size(), kMaxLeaderVertices);
  DXF_TRY(w.write_i16(76, static_cast<std::int16_t>(n)));
  for (std::size_t i = 0; i < n; ++i) DXF_TRY(w.write_point3(10, e.vertices[i]));
  DXF_TRY(w.write_point3(210, e.normal));
  DXF_TRY(w.write_point3(211, e.horizontal_direction));
  DXF_TRY(w.write_point3(212, e.block_offset));
  DXF_TRY(w.write_point3(213, e.annotation_offset));
  if (e.annotation_handle != 0 && s.admits(e.annotation_handle)) DXF_TRY(w.write_handle(340, e.annotation_handle));
  // Group 77 carries a palette number, so a true colour is left out and gets no substitute group.
  if (!e.byline_color.is_true_color()) DXF_TRY(w.write_aci_color(77, e.byline_color));
  return {};
}

}  // namespace drevanto::io::dxf::writer
