/*
 * Reads a spline in one of two forms: knots with control points, or fit points with end tangents.
 * The scenario value picks the form. Each list count is checked against the data left before
 * memory is reserved, and a stream error ends the read with whatever was decoded so far.
 */
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

// SPLINE, HELIX and the splines embedded in other records.
SplineBody read_spline(DwgMergedReader& r, DxfVersion dxf_version) {
  using namespace fields;
  SplineBody out;
  out.scenario = bl(r);
  if (dxf_version >= DxfVersion::AC1027) {
    out.spline_flags = static_cast<std::uint32_t>(bl(r));
    out.knot_parameter = bl(r);
    // Replaces the stored scenario. The fit form needs flag 0x8 and a knot parameter other than
    // 15: flags 0x9 with parameter 0 give 2, the same flags with parameter 15 give 1.
    out.scenario = ((out.spline_flags & 0x8) != 0 && out.knot_parameter != 15) ? 2 : 1;
  }
  out.degree = bl(r);
  if (out.scenario == 1) {
    out.rational = b(r);
    out.closed = b(r);
    out.periodic = b(r);
    out.knot_tolerance = bd(r);
    out.control_tolerance = bd(r);
    std::int64_t knot_count = array_count(r, bl(r));
    std::int64_t control_count = array_count(r, bl(r));
    const bool weighted = b(r);
    if (r.any_error()) return out;
    // Each list is bounded where it starts, so the knots already read count against the points.
    knot_count = list_count(r, knot_count, {.main = least::kBD});
    reserve_list(r, out.knots, knot_count);
    for (std::int64_t i = 0; i < knot_count && !r.any_error(); ++i) out.knots.push_back(bd(r));
    // Weights are interleaved with the points, not stored as a list of their own, so a weighted
    // item needs one BD more.
    control_count = list_count(r, control_count, {.main = least::kBD3 + (weighted ? least::kBD : 0)});
    reserve_list(r, out.control_points, control_count);
    if (weighted) out.weights.reserve(static_cast<std::size_t>(control_count));
    for (std::int64_t i = 0; i < control_count && !r.any_error(); ++i) {
      out.control_points.push_back(bd3(r));
      if (weighted) out.weights.push_back(bd(r));
    }
  } else {
    // The fit form has no closed bit of its own in the stream, so the state comes from flag 0x4.
    out.closed = (out.spline_flags & 0x4) != 0;
    out.fit_tolerance = bd(r);
    out.start_tangent = bd3(r);
    out.end_tangent = bd3(r);
    const std::int64_t fit_count = list_count(r, bl(r), {.main = least::kBD3});
    reserve_list(r, out.fit_points, fit_count);
    for (std::int64_t i = 0; i < fit_count && !r.any_error(); ++i) out.fit_points.push_back(bd3(r));
  }
  return out;
}

}  // namespace drevanto::io::dwg
