/*
 * Reads a viewport in stream order, with fields added by newer versions tested at the place where
 * they occur. Versions up to AC12 stop after center, width and height and leave the other fields
 * at their defaults.
 */
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

ViewportData read_viewport(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  ViewportData out;
  out.center = bd3(r);
  out.width = bd(r);
  out.height = bd(r);
  // R13-R14 keep the rest of a viewport in its extended data.
  if (version <= DwgVersion::AC12) return out;
  out.view_target = bd3(r);
  out.view_direction = bd3(r);
  out.twist_angle = bd(r);
  out.view_height = bd(r);
  out.lens_length = bd(r);
  out.front_clip = bd(r);
  out.back_clip = bd(r);
  out.snap_angle = bd(r);
  out.view_center = rd2(r);
  out.snap_base = rd2(r);
  out.snap_spacing = rd2(r);
  out.grid_spacing = rd2(r);
  out.circle_zoom = bs(r);
  // Sits between the circle zoom and the frozen layer count, so reading it for an older version
  // would shift every main-stream field after it.
  if (version >= DwgVersion::AC21) out.grid_major = bs(r);
  out.frozen_layer_count = bl(r);
  out.status_flags = bl(r);
  out.style_sheet = t(r);
  out.render_mode = rc(r);
  out.ucs_at_origin = b(r);
  out.ucs_per_viewport = b(r);
  out.ucs_origin = bd3(r);
  out.ucs_x_axis = bd3(r);
  out.ucs_y_axis = bd3(r);
  out.ucs_elevation = bd(r);
  out.ucs_ortho_type = bs(r);
  if (version >= DwgVersion::AC18) out.shade_plot_mode = bs(r);
  // The lighting fields close the record from AC21 on; older versions keep the struct's defaults.
  if (version >= DwgVersion::AC21) {
    out.use_default_lights = b(r);
    out.default_lighting_type = rc(r);
    out.brightness = bd(r);
    out.contrast = bd(r);
    out.ambient_color = cmc(r);
  }
  return out;
}

}  // namespace drevanto::io::dwg
