/*
 * Decodes a multiline body: a fixed head, then vertices that each carry a list of parameters and a
 * list of area fill parameters for every line of the style, and last the style handle. The nesting
 * follows one line count from the head, and each loop stops at the first reader error.
 */
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

MLineBody read_mline(DwgMergedReader& r) {
  using namespace fields;
  MLineBody out;
  out.scale = bd(r);
  out.justification = rc(r);
  out.base_point = bd3(r);
  out.normal = bd3(r);
  out.open_closed = static_cast<std::uint16_t>(bs(r));
  // Read once here and not repeated per vertex, so it must be known before the vertex size and the
  // segment loops.
  out.lines_in_style = rc(r);
  // A vertex holds three 3BD and, per line of the style, two BS counts: the per-line lists then
  // cost what they read, never vertex count times line count of reservations.
  const std::int64_t vertex_bits = 3 * least::kBD3 + out.lines_in_style * 2 * least::kBS;
  const std::int64_t vertex_count = list_count(r, bs(r), {.main = vertex_bits});
  out.vertex_count = static_cast<std::int16_t>(vertex_count);
  reserve_list(r, out.vertices, vertex_count);
  for (std::int64_t i = 0; i < vertex_count && !r.any_error(); ++i) {
    MLineVertexData v;
    v.position = bd3(r);
    v.direction = bd3(r);
    v.miter_direction = bd3(r);
    v.segments.reserve(out.lines_in_style);
    for (unsigned line = 0; line < out.lines_in_style && !r.any_error(); ++line) {
      MLineSegmentData seg;
      const std::int64_t params = list_count(r, bs(r), {.main = least::kBD});
      seg.parameters.reserve(reservable_items(r, params, sizeof(double)));
      for (std::int64_t k = 0; k < params && !r.any_error(); ++k) seg.parameters.push_back(bd(r));
      const std::int64_t fills = list_count(r, bs(r), {.main = least::kBD});
      seg.area_fill_parameters.reserve(reservable_items(r, fills, sizeof(double)));
      for (std::int64_t k = 0; k < fills && !r.any_error(); ++k) seg.area_fill_parameters.push_back(bd(r));
      v.segments.push_back(std::move(seg));
    }
    // A vertex cut short by an error is still kept, and after an error the list can be shorter
    // than vertex_count.
    out.vertices.push_back(std::move(v));
  }
  out.style_handle = h(r);
  return out;
}

}  // namespace drevanto::io::dwg
