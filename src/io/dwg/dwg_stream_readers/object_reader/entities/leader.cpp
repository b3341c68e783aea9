/*
 * Reads a leader's points, directions, sizes and arrowhead data, ending with its annotation and
 * dimension style handles.
 */
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

// Two release scales gate the fields, so both arguments must describe the same drawing. R13
// (AC1012) has the gap and box sizes but no end point projection, R14 (AC1014) has all of them,
// and AC1024 has only the projection.
LeaderBody read_leader(DwgMergedReader& r, DwgVersion version, DxfVersion dxf_version) {
  using namespace fields;
  LeaderBody out;
  const bool r13_14 = version <= DwgVersion::AC12;
  out.leading_bit = b(r);
  out.annotation_type = static_cast<std::uint16_t>(bs(r));
  out.path_type = static_cast<std::uint16_t>(bs(r));
  const std::int64_t count = list_count(r, bl(r), {.main = least::kBD3});
  reserve_list(r, out.points, count);
  for (std::int64_t i = 0; i < count && !r.any_error(); ++i) out.points.push_back(bd3(r));
  out.origin = bd3(r);
  out.normal = bd3(r);
  out.x_direction = bd3(r);
  out.block_offset = bd3(r);
  if (dxf_version >= DxfVersion::AC1014) out.end_point_projection = bd3(r);
  if (r13_14) out.dimension_gap = bd(r);
  if (dxf_version <= DxfVersion::AC1021) {
    out.box_height = bd(r);
    out.box_width = bd(r);
  }
  out.hookline_on_x_direction = b(r);
  out.arrowhead_on = b(r);
  // Older releases put the arrowhead fields and two bits ahead of the trailing short and a colour
  // after it; later ones keep the short alone.
  if (r13_14) {
    out.arrowhead_type = bs(r);
    out.arrowhead_size = bd(r);
    out.r14_bits[0] = b(r);
    out.r14_bits[1] = b(r);
    out.trailing_short = bs(r);
    out.by_block_color = bs(r);
  } else {
    out.trailing_short = bs(r);
  }
  out.trailing_bits[0] = b(r);
  out.trailing_bits[1] = b(r);
  out.annotation_handle = h(r);
  out.dimstyle_handle = h(r);
  return out;
}

}  // namespace drevanto::io::dwg
