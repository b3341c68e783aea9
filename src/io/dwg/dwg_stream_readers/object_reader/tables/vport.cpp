/*
 * Decodes a VPORT record by alternating the shared view helpers with its own reads. All of them
 * draw on one reader, so the sequence of calls is the record's layout and a swapped read shifts
 * what follows.
 */
#include "io/dwg/dwg_stream_readers/object_reader/tables/view_common.hpp"

namespace drevanto::io::dwg {

VPortBody read_vport(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  VPortBody out;
  detail::read_view_head(r, version, out.view);
  out.aspect_ratio = bd(r);
  detail::read_view_body(r, version, out.view);
  out.lower_left = rd2(r);
  out.upper_right = rd2(r);
  out.ucs_follow = b(r);
  out.circle_zoom = bs(r);
  out.fast_zoom = b(r);
  out.ucs_icon[0] = b(r);
  out.ucs_icon[1] = b(r);
  out.grid_on = b(r);
  out.grid_spacing = rd2(r);
  out.snap_on = b(r);
  out.snap_style = b(r);
  out.snap_isopair = bs(r);
  out.snap_rotation = bd(r);
  out.snap_base = rd2(r);
  out.snap_spacing = rd2(r);
  const bool r2000_plus = version >= DwgVersion::AC15;
  // Unlike in a view, no presence bit guards the UCS: from AC15 on it is read unconditionally.
  if (r2000_plus) {
    out.flag_after_snap = b(r);
    out.ucs_per_viewport = b(r);
    out.ucs_origin = bd3(r);
    out.ucs_x_direction = bd3(r);
    out.ucs_y_direction = bd3(r);
    out.ucs_elevation = bd(r);
    out.ucs_orthographic_type = bs(r);
  }
  if (version >= DwgVersion::AC21) {
    out.grid_flags = bs(r);
    out.grid_major = bs(r);
  }
  detail::read_view_handles(r, version, out.view);
  if (r2000_plus) {
    // The named handle comes before the base one, the reverse of UCS and VIEW records.
    out.named_ucs_handle = h(r);
    out.base_ucs_handle = h(r);
  }
  return out;
}

}  // namespace drevanto::io::dwg
