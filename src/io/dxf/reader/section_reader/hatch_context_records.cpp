/*
 * Builds a hatch's per-context data, and the view part that goes with it, by drawing values from
 * queues addressed by subclass marker and group code. Pattern lines come first, then scale and
 * elevation point, then the boundary loops, each of which is handed to the polyline or the edge
 * reader. Several codes are reused between these parts, so the order of the takes decides which
 * value ends up in which field. One item budget is passed through all the nested lists, and a list
 * ends early once the budget refuses another item.
 */
#include <utility>
#include <vector>

#include "io/dxf/reader/section_reader/context_data_records.hpp"

namespace drevanto::io::dxf::reader {

namespace {

constexpr std::string_view kHatchCtxMarker = "AcDbHatchObjectContextData";
// These two caps go to budget.items with each declared count: this one for pattern lines and their
// dashes, the next for loops, edges, vertices and spline lists.
constexpr std::uint64_t kHatchCtxLineCap = 10000;
constexpr std::uint64_t kHatchCtxListCap = 100000;

double hatch_ctx_f64(SubclassValueQueues& q, std::int32_t code) { return q.take_f64(kHatchCtxMarker, code); }
std::int32_t hatch_ctx_i32(SubclassValueQueues& q, std::int32_t code) { return q.take_i32(kHatchCtxMarker, code); }
bool hatch_ctx_flag(SubclassValueQueues& q, std::int32_t code) { return hatch_ctx_i32(q, code) != 0; }

entities::SplineEdge hatch_ctx_spline(SubclassValueQueues& q, ContextItemBudget& budget) {
  entities::SplineEdge s;
  s.degree = hatch_ctx_i32(q, 94);
  s.rational = hatch_ctx_flag(q, 73);
  s.periodic = hatch_ctx_flag(q, 74);
  const std::int32_t knots = hatch_ctx_i32(q, 95);
  const std::int32_t controls = hatch_ctx_i32(q, 96);
  const std::uint64_t k = budget.items(knots, kHatchCtxListCap);
  // The bound comes from the declared count and the cap, but every item must also be paid for, so
  // many small lists together are limited as well as one large one.
  for (std::uint64_t i = 0; i < k && budget.spend(); ++i) s.knots.push_back(hatch_ctx_f64(q, 40));
  const std::uint64_t p = budget.items(controls, kHatchCtxListCap);
  for (std::uint64_t i = 0; i < p && budget.spend(); ++i) {
    entities::SplineControlPoint cp;
    cp.x = hatch_ctx_f64(q, 10);
    cp.y = hatch_ctx_f64(q, 20);
    // Code 42 is drawn only for a rational spline. Drawing it for the others would use up weights
    // or bulges that belong to a later edge.
    cp.weight = s.rational ? hatch_ctx_f64(q, 42) : 1.0;
    s.control_points.push_back(cp);
  }
  const std::uint64_t f = budget.items(hatch_ctx_i32(q, 97), kHatchCtxListCap);
  for (std::uint64_t i = 0; i < f && budget.spend(); ++i) {
    const double x = hatch_ctx_f64(q, 11);
    s.fit_points.push_back({x, hatch_ctx_f64(q, 21)});
  }
  // The tangents are drawn only if fit points were read; otherwise both keep their defaults and
  // codes 12, 22, 13 and 23 are left alone.
  if (!s.fit_points.empty()) {
    const double sx = hatch_ctx_f64(q, 12);
    s.start_tangent = {sx, hatch_ctx_f64(q, 22)};
    const double ex = hatch_ctx_f64(q, 13);
    s.end_tangent = {ex, hatch_ctx_f64(q, 23)};
  }
  return s;
}

std::vector<entities::BoundaryEdge> hatch_ctx_polyline(SubclassValueQueues& q, ContextItemBudget& budget) {
  // In a polyline loop 72 says whether bulges are present, whereas in an edge loop it is the type
  // of each edge. It must be known before the vertices, because it decides whether they draw a 42.
  const bool bulged = hatch_ctx_flag(q, 72);
  entities::PolylineEdge poly;
  poly.closed = hatch_ctx_flag(q, 73);
  const std::uint64_t v = budget.items(hatch_ctx_i32(q, 93), kHatchCtxListCap);
  for (std::uint64_t i = 0; i < v && budget.spend(); ++i) {
    entities::PolylineEdgeVertex vertex;
    vertex.x = hatch_ctx_f64(q, 10);
    vertex.y = hatch_ctx_f64(q, 20);
    vertex.bulge = bulged ? hatch_ctx_f64(q, 42) : 0.0;
    poly.vertices.push_back(vertex);
  }
  // The polyline is returned as a list of one edge, so both kinds of loop fill the same field.
  std::vector<entities::BoundaryEdge> edges;
  edges.emplace_back(std::move(poly));
  return edges;
}

std::vector<entities::BoundaryEdge> hatch_ctx_edges(SubclassValueQueues& q, ContextItemBudget& budget) {
  std::vector<entities::BoundaryEdge> edges;
  const std::uint64_t e = budget.items(hatch_ctx_i32(q, 93), kHatchCtxListCap);
  for (std::uint64_t i = 0; i < e && budget.spend(); ++i) {
    // An unknown type adds no edge and draws nothing further, yet still uses up one of the
    // declared edges, so the result may be shorter than the count.
    switch (q.take_i16(kHatchCtxMarker, 72)) {
      case 1: {
        entities::LineEdge l;
        l.start.x = hatch_ctx_f64(q, 10);
        l.start.y = hatch_ctx_f64(q, 20);
        l.end.x = hatch_ctx_f64(q, 11);
        l.end.y = hatch_ctx_f64(q, 21);
        edges.emplace_back(l);
        break;
      }
      case 2: {
        entities::CircularArcEdge a;
        a.center.x = hatch_ctx_f64(q, 10);
        a.center.y = hatch_ctx_f64(q, 20);
        a.radius = hatch_ctx_f64(q, 40);
        // Arc angles arrive in degrees and are kept in radians, so 90 is stored as about 1.5708.
        a.start_angle = hatch_ctx_f64(q, 50) * kDegreesToRadians;
        a.end_angle = hatch_ctx_f64(q, 51) * kDegreesToRadians;
        a.counter_clockwise = hatch_ctx_flag(q, 73);
        edges.emplace_back(a);
        break;
      }
      case 3: {
        entities::EllipticArcEdge a;
        a.center.x = hatch_ctx_f64(q, 10);
        a.center.y = hatch_ctx_f64(q, 20);
        a.major_axis.x = hatch_ctx_f64(q, 11);
        a.major_axis.y = hatch_ctx_f64(q, 21);
        a.minor_ratio = hatch_ctx_f64(q, 40);
        a.start_angle = hatch_ctx_f64(q, 50);
        a.end_angle = hatch_ctx_f64(q, 51);
        a.counter_clockwise = hatch_ctx_flag(q, 73);
        edges.emplace_back(a);
        break;
      }
      case 4: edges.emplace_back(hatch_ctx_spline(q, budget)); break;
      default: break;
    }
  }
  return edges;
}

}  // namespace

objects::HatchContextData read_hatch_context_data(SubclassValueQueues& q, ContextItemBudget& budget) {
  objects::HatchContextData h;
  const std::uint64_t lines = budget.items(hatch_ctx_i32(q, 78), kHatchCtxLineCap);
  for (std::uint64_t i = 0; i < lines && budget.spend(); ++i) {
    entities::HatchPatternLine line;
    line.angle = hatch_ctx_f64(q, 53) * kDegreesToRadians;
    line.base_point.x = hatch_ctx_f64(q, 43);
    line.base_point.y = hatch_ctx_f64(q, 44);
    line.offset.x = hatch_ctx_f64(q, 45);
    line.offset.y = hatch_ctx_f64(q, 46);
    const std::uint64_t dashes = budget.items(hatch_ctx_i32(q, 79), kHatchCtxLineCap);
    for (std::uint64_t d = 0; d < dashes && budget.spend(); ++d) line.dash_lengths.push_back(hatch_ctx_f64(q, 49));
    h.pattern_lines.push_back(std::move(line));
  }
  // Scale and elevation point have to be drawn before the loops, which use code 40 for radii,
  // ratios and knots and codes 10 and 20 for their points.
  h.scale = hatch_ctx_f64(q, 40);
  h.elevation_point.x = hatch_ctx_f64(q, 10);
  h.elevation_point.y = hatch_ctx_f64(q, 20);
  h.elevation_point.z = hatch_ctx_f64(q, 30);
  // The first 90 is the number of loops, and each later one holds the flags of one loop. For two
  // loops the 90 values are thus 2, flags, flags.
  const std::uint64_t loops = budget.items(hatch_ctx_i32(q, 90), kHatchCtxListCap);
  for (std::uint64_t i = 0; i < loops && budget.spend(); ++i) {
    objects::HatchLoopContext loop;
    loop.flags = hatch_ctx_i32(q, 90);
    loop.flag290 = hatch_ctx_flag(q, 290);
    // A loop with this flag set draws no geometry at all and is kept with its flags only.
    if (!loop.flag290) {
      loop.edges = (loop.flags & entities::BoundaryPath::kPolylineFlag) != 0 ? hatch_ctx_polyline(q, budget)
                                                                               : hatch_ctx_edges(q, budget);
    }
    h.loops.push_back(std::move(loop));
  }
  return h;
}

// Draws one value, or one point, for each field under its own marker, with no lists and therefore
// no budget.
objects::HatchViewPart read_hatch_view_part(SubclassValueQueues& q) {
  constexpr std::string_view m = "AcDbHatchViewContextData";
  objects::HatchViewPart v;
  v.viewport_handle = q.take_handle(m, 330);
  v.view_point = q.take_point3(m, 10);
  v.view_rotation = q.take_f64(m, 51) * kDegreesToRadians;
  v.flag = q.take_i32(m, 290) != 0;
  return v;
}

}  // namespace drevanto::io::dxf::reader
