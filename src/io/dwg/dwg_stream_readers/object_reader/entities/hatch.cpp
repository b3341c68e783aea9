/*
 * Reads HATCH and MPOLYGON bodies: gradient, fill, boundary loops, pattern lines, then seed points
 * or degenerate loops. Fields have no markers, so each read relies on the earlier ones having
 * consumed exactly their bits. Finished loops go one by one to a HatchPathSink, and one overload
 * supplies a sink that collects them into the body. A hatch loop carries only the count of its
 * source handles; the handles are fetched by a separate call after the body, using those counts.
 * Loops over stored counts stop at the first reader error.
 */
#include <algorithm>

#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

namespace {

// The least main-stream bits of one list item, for sizing reservations: an accepted count may
// still name more items than the main stream can hold, and the read loop stops at the first error.
constexpr std::int64_t kMinVertexBits = 128;  // two RD
constexpr std::int64_t kMinEdgeBits = 8;      // the type byte of an entry that is skipped
constexpr std::int64_t kMinKnotBits = 2;      // BD
constexpr std::int64_t kMinLoopBits = 6;      // BL flags, BL count, BL source count
constexpr std::int64_t kMinMPolygonLoopBits = 5;
constexpr std::int64_t kMinGradientColorBits = 4;  // BD and the shortest CMC
// Also the limit pattern_count checks against, so a larger value could reject valid counts. Each
// field at its shortest gives 2 + 4 + 4 + 2 = 12 bits.
constexpr std::int64_t kMinPatternLineBits = 12;   // BD, 2BD, 2BD, BS
constexpr std::int64_t kMinDashBits = 2;           // BD
constexpr std::int64_t kMinHandleBits = 8;

// Sizes memory only: the read loop still runs up to count, so a reservation that is too small
// costs a reallocation and drops no items.
template <typename List>
void reserve_bounded(DwgMergedReader& r, List& v, std::int64_t count, ItemBits least) {
  if (count <= 0) return;
  v.reserve(static_cast<std::size_t>(std::min(count, items_that_fit(r, least))));
}

template <typename List>
void reserve_main(DwgMergedReader& r, List& v, std::int64_t count, std::int64_t min_bits) {
  reserve_bounded(r, v, count, {.main = min_bits});
}

// A BS count of the pattern data: signed 16 bits, nothing for zero or negative; a positive count
// must fit the main stream.
std::int64_t pattern_count(DwgMergedReader& r, std::int64_t min_bits) {
  // A stored 0xFFFF reads as -1 and so gives an empty list, not 65535 items.
  const std::int64_t count = fields::bs(r);
  if (count <= 0) return 0;
  return r.validate_item_count(count, min_bits);
}

entities::SplineEdge read_spline_edge(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  entities::SplineEdge e;
  e.degree = bl(r);
  e.rational = b(r);
  e.periodic = b(r);
  // Both counts are stored ahead of both lists, so they must be read together before the first
  // knot.
  const std::int64_t knot_count = array_count(r, bl(r));
  const std::int64_t control_count = array_count(r, bl(r));
  reserve_main(r, e.knots, knot_count, kMinKnotBits);
  for (std::int64_t i = 0; i < knot_count && !r.any_error(); ++i) e.knots.push_back(bd(r));
  reserve_main(r, e.control_points, control_count, kMinVertexBits);
  for (std::int64_t i = 0; i < control_count && !r.any_error(); ++i) {
    entities::SplineControlPoint p;
    p.x = rd(r);
    p.y = rd(r);
    // A non-rational spline stores no weight; reading one here would eat into the next control
    // point.
    p.weight = e.rational ? bd(r) : 1.0;
    e.control_points.push_back(p);
  }
  if (version >= DwgVersion::AC24) {
    const std::int64_t fit_count = array_count(r, bl(r));
    // The two tangents are stored only along with fit points, so a zero count ends the edge right
    // here.
    if (fit_count > 0) {
      reserve_main(r, e.fit_points, fit_count, kMinVertexBits);
      for (std::int64_t i = 0; i < fit_count && !r.any_error(); ++i) e.fit_points.push_back(rd2(r));
      e.start_tangent = rd2(r);
      e.end_tangent = rd2(r);
    }
  }
  return e;
}

void read_polyline_vertices(DwgMergedReader& r, bool has_bulges, std::int64_t count,
                            CompactArray<entities::PolylineEdgeVertex>& out) {
  using namespace fields;
  reserve_main(r, out, count, kMinVertexBits);
  for (std::int64_t i = 0; i < count && !r.any_error(); ++i) {
    entities::PolylineEdgeVertex v;
    v.x = rd(r);
    v.y = rd(r);
    // Without the flag a vertex is just two RD, the 128 bits the reservation assumes; the bulge
    // then stays 0.0, a straight segment.
    v.bulge = has_bulges ? bd(r) : 0.0;
    out.push_back(v);
  }
}

}  // namespace

// The caller reads the flags first and passes them in, since the polyline flag decides the layout:
// one vertex list, or a list of typed edges. An edge is recognised by its leading byte, and its
// fields follow in the fixed order of that type.
HatchBoundaryPath read_hatch_boundary_path_contents(DwgMergedReader& r, DwgVersion version, std::uint32_t path_flags,
                                                    bool read_source_count) {
  using namespace fields;
  HatchBoundaryPath out;
  out.path_flags = path_flags;
  if (path_flags & HatchBoundaryPath::kPolylineFlag) {
    const bool has_bulges = b(r);
    out.is_closed = b(r);
    const std::int64_t count = array_count(r, bl(r));
    read_polyline_vertices(r, has_bulges, count, out.polyline_vertices);
  } else {
    const std::int64_t count = array_count(r, bl(r));
    reserve_main(r, out.edges, count, kMinEdgeBits);
    // The edge list can end up shorter than count, because an entry of unknown type uses up its
    // byte and adds nothing.
    for (std::int64_t i = 0; i < count && !r.any_error(); ++i) {
      switch (rc(r)) {
        case 1: {
          entities::LineEdge e;
          e.start = rd2(r);
          e.end = rd2(r);
          out.edges.emplace_back(e);
          break;
        }
        case 2: {
          entities::CircularArcEdge e;
          e.center = rd2(r);
          e.radius = bd(r);
          e.start_angle = bd(r);
          e.end_angle = bd(r);
          e.counter_clockwise = b(r);
          out.edges.emplace_back(e);
          break;
        }
        case 3: {
          entities::EllipticArcEdge e;
          e.center = rd2(r);
          e.major_axis = rd2(r);
          e.minor_ratio = bd(r);
          e.start_angle = bd(r);
          e.end_angle = bd(r);
          e.counter_clockwise = b(r);
          out.edges.emplace_back(e);
          break;
        }
        case 4: out.edges.emplace_back(read_spline_edge(r, version)); break;
        default: break;  // an unknown entry carries nothing more
      }
    }
  }
  // Only the count is stored with the loop. It tells the later handle pass how many handles of the
  // run belong to this path.
  if (read_source_count) out.source_boundary_count = static_cast<std::int32_t>(array_count(r, bl(r)));
  return out;
}

// An MPOLYGON loop stores neither flags nor a closed bit, so both are set by hand here. The
// discarded bits must still be read to keep the stream aligned; degenerate loops have one more of
// them, which extra_bit selects.
HatchBoundaryPath read_mpolygon_path(DwgMergedReader& r, bool extra_bit) {
  using namespace fields;
  HatchBoundaryPath out;
  out.path_flags = HatchBoundaryPath::kPolylineFlag;
  out.is_closed = true;
  (void)b(r);
  if (extra_bit) (void)b(r);
  const bool has_bulges = b(r);
  const std::int64_t count = array_count(r, bl(r));
  read_polyline_vertices(r, has_bulges, count, out.polyline_vertices);
  // Vertices (0,0), (4,0), (4,3), (0,0) become the first three. The comparison is exact, and a
  // loop of one vertex is left alone.
  auto& v = out.polyline_vertices;
  // The loop is closed implicitly; a stored copy of the first vertex is dropped.
  if (v.size() > 1 && v.back().x == v.front().x && v.back().y == v.front().y) v.pop_back();
  return out;
}

// Convenience form that keeps the loops in the body, as read_hatch_source_boundaries needs them
// there.
HatchBody read_hatch_body(DwgMergedReader& r, DwgVersion version, bool is_mpolygon) {
  struct IntoBody final : HatchPathSink {
    std::vector<HatchBoundaryPath> paths;
    void reserve(std::size_t count) override { paths.reserve(count); }
    void take(HatchBoundaryPath&& path) override { paths.push_back(std::move(path)); }
  } loops;
  HatchBody out = read_hatch_body(r, version, is_mpolygon, loops);
  out.paths = std::move(loops.paths);
  return out;
}

// Hands each loop to the sink in stream order and leaves out.paths empty. A caller that wants the
// source handles must therefore note each path's source_boundary_count as it arrives and pass it
// to read_hatch_source_handles.
HatchBody read_hatch_body(DwgMergedReader& r, DwgVersion version, bool is_mpolygon, HatchPathSink& paths) {
  using namespace fields;
  HatchBody out;
  out.is_mpolygon = is_mpolygon;
  if (is_mpolygon) out.mpolygon_prefix = static_cast<std::uint16_t>(bs(r));
  // From AC18 the gradient fields are stored for solid and pattern fills too, so they are read
  // whatever is_gradient says.
  if (version >= DwgVersion::AC18) {
    out.is_gradient = bl(r) != 0;
    out.gradient_reserved = bl(r);
    out.gradient_angle = bd(r);
    out.gradient_shift = bd(r);
    out.single_color_gradient = bl(r) != 0;
    out.gradient_tint = bd(r);
    const std::int64_t color_count = array_count(r, bl(r));
    reserve_main(r, out.gradient_colors, color_count, kMinGradientColorBits);
    for (std::int64_t i = 0; i < color_count && !r.any_error(); ++i) {
      HatchGradientColor c;
      c.value = bd(r);
      CmColorWithNames cmc = r.read_cm_color_with_names();
      c.color = cmc.color;
      c.color_name = std::move(cmc.color_name);
      c.book_name = std::move(cmc.book_name);
      out.gradient_colors.push_back(std::move(c));
    }
    out.gradient_name = t(r);
  }
  out.elevation = bd(r);
  out.normal = bd3(r);
  out.pattern_name = t(r);
  out.solid_fill = b(r);
  if (!is_mpolygon) out.associative = b(r);

  const std::int64_t loop_count = array_count(r, bl(r));
  if (loop_count > 0) {
    const std::int64_t fits = items_that_fit(r, {.main = is_mpolygon ? kMinMPolygonLoopBits : kMinLoopBits});
    paths.reserve(static_cast<std::size_t>(std::min(loop_count, fits)));
  }
  bool has_derived_loop = false;
  for (std::int64_t i = 0; i < loop_count && !r.any_error(); ++i) {
    HatchBoundaryPath path;
    if (is_mpolygon) {
      path = read_mpolygon_path(r, false);
    } else {
      const auto flags = static_cast<std::uint32_t>(bl(r));
      path = read_hatch_boundary_path_contents(r, version, flags, true);
    }
    // Must be tested before the path is moved into the sink. One derived loop is enough to make
    // the pixel size appear after the pattern data.
    if (path.path_flags & HatchBoundaryPath::kDerivedFlag) has_derived_loop = true;
    paths.take(std::move(path));
  }

  if (!is_mpolygon) out.style = static_cast<std::uint16_t>(bs(r));
  out.pattern_type = static_cast<std::uint16_t>(bs(r));
  // A solid fill stores none of the pattern fields, so the tail of the record follows at once.
  if (!out.solid_fill) {
    out.pattern_angle = bd(r);
    out.pattern_scale = bd(r);
    out.pattern_double = b(r);
    const std::int64_t line_count = pattern_count(r, kMinPatternLineBits);
    reserve_list(r, out.pattern_lines, line_count);
    for (std::int64_t i = 0; i < line_count && !r.any_error(); ++i) {
      HatchPatternLine line;
      line.angle = bd(r);
      line.base_point = bd2(r);
      line.offset = bd2(r);
      // Each line carries its own dash count, read just before its dashes; a zero count leaves the
      // list empty.
      const std::int64_t dash_count = pattern_count(r, kMinDashBits);
      reserve_list(r, line.dash_lengths, dash_count);
      for (std::int64_t k = 0; k < dash_count && !r.any_error(); ++k) line.dash_lengths.push_back(bd(r));
      out.pattern_lines.push_back(std::move(line));
    }
  }

  // The two kinds end differently: a hatch with an optional pixel size and seed points, an
  // MPOLYGON with a colour, an offset and its degenerate loops.
  if (!is_mpolygon) {
    if (has_derived_loop) out.pixel_size = bd(r);
    const std::int64_t seed_count = array_count(r, bl(r));
    reserve_main(r, out.seed_points, seed_count, kMinVertexBits);
    for (std::int64_t i = 0; i < seed_count && !r.any_error(); ++i) out.seed_points.push_back(rd2(r));
  } else {
    out.fill_color = cmc(r);
    out.offset_vector = rd2(r);
    const std::int64_t degenerate_count = array_count(r, bl(r));
    reserve_main(r, out.degenerate_paths, degenerate_count, kMinMPolygonLoopBits);
    for (std::int64_t i = 0; i < degenerate_count && !r.any_error(); ++i)
      out.degenerate_paths.push_back(read_mpolygon_path(r, true));
  }
  return out;
}

namespace {

// Null handles are read but not kept, so the list may be shorter than count: a count of 3 with one
// null gives two entries, and the stream still moves past all three.
template <typename List>
void read_source_handles(DwgMergedReader& r, std::int64_t count, List& handles) {
  // Bounded by the bits of whichever stream the handles come from.
  reserve_bounded(r, handles, count, {.handle = kMinHandleBits});
  for (std::int64_t i = 0; i < count && !r.any_error(); ++i) {
    const Handle h = r.read_handle();
    if (h != 0) handles.push_back(h);
  }
}

}  // namespace

// Call after the body has been read. The handles of all paths form one run without separators, so
// paths must keep their stream order. Each path gets its own list, even an empty one, so indexes
// match body.paths.
std::vector<std::vector<Handle>> read_hatch_source_boundaries(DwgMergedReader& r, const HatchBody& body) {
  std::vector<std::vector<Handle>> out;
  out.reserve(body.paths.size());
  for (const HatchBoundaryPath& path : body.paths) read_source_handles(r, path.source_boundary_count, out.emplace_back());
  return out;
}

// For bodies read through a sink: call once per path, in the order the paths were delivered, with
// that path's count. Skipping a path with a nonzero count would give its handles to the next one.
void read_hatch_source_handles(DwgMergedReader& r, std::int64_t count, CompactArray<Handle>& out) {
  read_source_handles(r, count, out);
}

}  // namespace drevanto::io::dwg
