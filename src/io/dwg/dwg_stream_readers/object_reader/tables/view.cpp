/*
 * Decodes a VIEW record by interleaving its own reads with the helpers it shares with VPORT; the
 * order of calls is the record's layout.
 */
#include "io/dwg/dwg_stream_readers/object_reader/tables/view_common.hpp"

namespace drevanto::io::dwg {

ViewBody read_view(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  ViewBody out;
  detail::read_view_head(r, version, out.view);
  // The width sits between the shared head and body, so the two helpers can't be merged.
  out.view_width = bd(r);
  detail::read_view_body(r, version, out.view);
  out.paper_space = b(r);
  const bool r2000_plus = version >= DwgVersion::AC15;
  if (r2000_plus) {
    out.has_ucs = b(r);
    if (out.has_ucs) {
      out.ucs_origin = bd3(r);
      out.ucs_x_direction = bd3(r);
      out.ucs_y_direction = bd3(r);
      out.ucs_elevation = bd(r);
      out.ucs_orthographic_type = bs(r);
    }
  }
  if (version >= DwgVersion::AC21) out.camera_plottable = b(r);
  detail::read_view_handles(r, version, out.view);
  // These handles hang on the bit read earlier, not on the version alone.
  if (out.has_ucs) {
    out.base_ucs_handle = h(r);
    out.named_ucs_handle = h(r);
  }
  if (version >= DwgVersion::AC21) out.live_section_handle = h(r);
  return out;
}

}  // namespace drevanto::io::dwg
