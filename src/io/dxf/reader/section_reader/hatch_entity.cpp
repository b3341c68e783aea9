// HATCH and MPOLYGON records. The scalar groups are a table; the nested lists (boundary paths
// with their edges, pattern lines, seed points, source handles, gradient colours) are read by
// hand. The file's counts only bound those loops: a list stops at the end of the stream or at
// the first pair of another code, and nothing is padded or reserved up to a declared count.
#include <numbers>

#include "entities/hatch.hpp"
#include "io/dxf/reader/section_reader/entity_fields.hpp"

namespace drevanto::io::dxf::reader {

namespace {

using entities::Hatch;

// These codes each fill one field directly. Codes that open a list, or whose meaning depends on
// the position in the record, are handled by HatchReading::take instead.
constexpr std::array<FieldRow<Hatch>, 8> kHatchFields{{
    {2, FieldKind::Text, &Hatch::pattern_name},
    {41, FieldKind::Real, &Hatch::pattern_scale},
    {47, FieldKind::Real, &Hatch::pixel_size},
    {52, FieldKind::Angle, &Hatch::pattern_angle},
    {70, FieldKind::Flag, &Hatch::solid_fill},
    {71, FieldKind::Flag, &Hatch::associative},
    {77, FieldKind::Flag, &Hatch::pattern_double},
    {210, FieldKind::Point, &Hatch::normal},
}};

// The next pair of the record when its code is `code`; any other pair is given back, and the
// end of the stream or of the record gives none.
Result<std::optional<DxfCodePair>> next_of(SectionReader& sr, std::int32_t code) {
  auto next = sr.stream.read_pair();
  if (!next) return Unexpected(next.error());
  if (!*next) return std::optional<DxfCodePair>{};
  if ((*next)->code != code) {
    // Giving the pair back lets the next reader see it, so a short list does not swallow the group
    // after it. With five knots declared and three present, the fourth call returns the foreign
    // pair and the loop ends with three.
    sr.stream.push_back(std::move(**next));
    return std::optional<DxfCodePair>{};
  }
  return std::move(*next);
}

double real_of(const DxfCodePair& p, double fallback = 0.0) { return p.is_real() ? p.real : fallback; }
std::int32_t int_of(const DxfCodePair& p, std::int32_t fallback = 0) { return p.as_int32().value_or(fallback); }
bool flag_of(const DxfCodePair& p) { return p.as_int16().value_or(0) != 0; }

// A declared count as a loop bound: never below 0.
std::int64_t bound_of(std::int32_t declared) { return declared > 0 ? declared : 0; }

// An (X, Y) item from the codes `x` and `x + 10`; none when the next pair is not `x` (the list
// stops there), Y 0 when its pair is missing.
Result<std::optional<Vector2>> xy_item(SectionReader& sr, std::int32_t x) {
  auto px = next_of(sr, x);
  if (!px) return Unexpected(px.error());
  if (!*px) return std::optional<Vector2>{};
  Vector2 v{real_of(**px), 0.0};
  // The X is already used up at this point, so the item is kept even without its Y; whatever pair
  // stood in its place goes back to the stream.
  auto py = next_of(sr, x + 10);
  if (!py) return Unexpected(py.error());
  if (*py) v.y = real_of(**py);
  return std::optional<Vector2>(v);
}

// An edge's pairs: at most `limit`, each of the codes `take` accepts; another code is given
// back and ends the edge.
template <class Take>
Result<void> edge_pairs(SectionReader& sr, int limit, Take&& take) {
  // The limit keeps a finished edge from taking pairs that follow it, such as the 10 of a later
  // point. A repeated code overwrites the earlier value and still uses one of the slots.
  for (int i = 0; i < limit; ++i) {
    auto next = sr.stream.read_pair();
    if (!next) return Unexpected(next.error());
    if (!*next) return {};
    if (!take(**next)) {
      sr.stream.push_back(std::move(**next));
      return {};
    }
  }
  return {};
}

bool counter_clockwise_of(const DxfCodePair& p) {
  // Only false or a readable 0 means clockwise. A value of another kind, or one that as_int16
  // cannot give, counts as counter-clockwise, the opposite of the fallback in flag_of.
  if (p.is_bool()) return p.boolean;
  const auto v = p.is_integer() ? p.as_int16() : std::nullopt;
  return !(v && *v == 0);
}

Result<entities::SplineEdge> read_spline_edge(SectionReader& sr) {
  entities::SplineEdge e;
  std::int32_t knots = 0, controls = 0;
  // The header pairs may come in any order, but the counts must be known before the lists, which
  // are then read in a fixed order: knots, control points, fit points.
  auto ok = edge_pairs(sr, 5, [&](const DxfCodePair& p) {
    switch (p.code) {
      case 94: e.degree = int_of(p, 3); return true;
      case 73: e.rational = flag_of(p); return true;
      case 74: e.periodic = flag_of(p); return true;
      case 95: knots = int_of(p); return true;
      case 96: controls = int_of(p); return true;
      default: return false;
    }
  });
  if (!ok) return Unexpected(ok.error());
  for (std::int64_t i = 0, n = bound_of(knots); i < n; ++i) {
    auto k = next_of(sr, 40);
    if (!k) return Unexpected(k.error());
    if (!*k) break;
    e.knots.push_back(real_of(**k));
  }
  for (std::int64_t i = 0, n = bound_of(controls); i < n; ++i) {
    auto xy = xy_item(sr, 10);
    if (!xy) return Unexpected(xy.error());
    if (!*xy) break;
    entities::SplineControlPoint c{(*xy)->x, (*xy)->y, 1.0};
    // The weight is looked for after each control point whatever the rational flag says, since a
    // missing 42 costs nothing: the pair is given back and the weight stays 1.
    auto w = next_of(sr, 42);
    if (!w) return Unexpected(w.error());
    if (*w) c.weight = real_of(**w, 1.0);
    e.control_points.push_back(c);
  }
  auto fit = next_of(sr, 97);
  if (!fit) return Unexpected(fit.error());
  if (*fit) {
    for (std::int64_t i = 0, n = bound_of(int_of(**fit)); i < n; ++i) {
      auto xy = xy_item(sr, 11);
      if (!xy) return Unexpected(xy.error());
      if (!*xy) break;
      e.fit_points.push_back(**xy);
    }
  }
  // The tangents are accepted in any order and whether or not there were fit points; one that is
  // absent keeps its default.
  ok = edge_pairs(sr, 4, [&](const DxfCodePair& p) {
    switch (p.code) {
      case 12: e.start_tangent.x = real_of(p); return true;
      case 22: e.start_tangent.y = real_of(p); return true;
      case 13: e.end_tangent.x = real_of(p); return true;
      case 23: e.end_tangent.y = real_of(p); return true;
      default: return false;
    }
  });
  if (!ok) return Unexpected(ok.error());
  return e;
}

// One edge after its 72 pair; none for an edge type the format does not have.
Result<std::optional<entities::BoundaryEdge>> read_edge(SectionReader& sr, std::int16_t type) {
  using Out = std::optional<entities::BoundaryEdge>;
  // For an unknown type nothing is read, so the pairs of that edge come back one by one to
  // HatchReading::take.
  switch (type) {
    case 1: {
      entities::LineEdge e;
      auto ok = edge_pairs(sr, 4, [&](const DxfCodePair& p) {
        switch (p.code) {
          case 10: e.start.x = real_of(p); return true;
          case 20: e.start.y = real_of(p); return true;
          case 11: e.end.x = real_of(p); return true;
          case 21: e.end.y = real_of(p); return true;
          default: return false;
        }
      });
      if (!ok) return Unexpected(ok.error());
      return Out(e);
    }
    case 2: {
      entities::CircularArcEdge e;
      auto ok = edge_pairs(sr, 6, [&](const DxfCodePair& p) {
        switch (p.code) {
          case 10: e.center.x = real_of(p); return true;
          case 20: e.center.y = real_of(p); return true;
          case 40: e.radius = real_of(p); return true;
          case 50: e.start_angle = real_of(p) * kDegreesToRadians; return true;
          case 51: e.end_angle = real_of(p) * kDegreesToRadians; return true;
          case 73: e.counter_clockwise = counter_clockwise_of(p); return true;
          default: return false;
        }
      });
      if (!ok) return Unexpected(ok.error());
      return Out(e);
    }
    case 3: {
      // The model keeps these angles in radians like every other; the writer's driver turns
      // them into the degrees of the file.
      entities::EllipticArcEdge e;
      // Values for pairs that never come: a unit major axis, a ratio of 1 and an end angle of one
      // full turn.
      e.major_axis = {1.0, 0.0};
      e.minor_ratio = 1.0;
      e.end_angle = 2.0 * std::numbers::pi;
      auto ok = edge_pairs(sr, 8, [&](const DxfCodePair& p) {
        switch (p.code) {
          case 10: e.center.x = real_of(p); return true;
          case 20: e.center.y = real_of(p); return true;
          case 11: e.major_axis.x = real_of(p); return true;
          case 21: e.major_axis.y = real_of(p); return true;
          case 40: e.minor_ratio = real_of(p, 1.0); return true;
          case 50: e.start_angle = real_of(p) * kDegreesToRadians; return true;
          // An unreadable end angle falls back to a full turn. The usual fallback of 0 would
          // shrink an ellipse that starts at 0 to nothing.
          case 51: e.end_angle = p.is_real() ? p.real * kDegreesToRadians : 2.0 * std::numbers::pi; return true;
          case 73: e.counter_clockwise = counter_clockwise_of(p); return true;
          default: return false;
        }
      });
      if (!ok) return Unexpected(ok.error());
      return Out(e);
    }
    case 4: {
      auto e = read_spline_edge(sr);
      if (!e) return Unexpected(e.error());
      return Out(std::move(*e));
    }
    default: return Out{};
  }
}

// A polyline path after its 92 pair: a header of at most three pairs, then up to the declared
// number of vertices, stopping at the first slot that does not start with 10.
Result<entities::PolylineEdge> read_polyline_path(SectionReader& sr) {
  entities::PolylineEdge edge;
  bool has_bulge = false;
  std::int32_t count = 0;
  // The bulge flag and the count are gathered before any vertex is read, because both steer the
  // loop below.
  auto ok = edge_pairs(sr, 3, [&](const DxfCodePair& p) {
    switch (p.code) {
      case 72: has_bulge = flag_of(p); return true;
      case 73: edge.closed = flag_of(p); return true;
      case 93: count = int_of(p); return true;
      default: return false;
    }
  });
  if (!ok) return Unexpected(ok.error());
  for (std::int64_t i = 0, n = bound_of(count); i < n; ++i) {
    auto xy = xy_item(sr, 10);
    if (!xy) return Unexpected(xy.error());
    if (!*xy) break;
    entities::PolylineEdgeVertex v{(*xy)->x, (*xy)->y, 0.0};
    // Only a path that announced bulges looks for a 42. A vertex without one keeps bulge 0, and
    // the pair found in its place goes back to start the next vertex or end the list.
    if (has_bulge) {
      auto b = next_of(sr, 42);
      if (!b) return Unexpected(b.error());
      if (*b) v.bulge = real_of(**b);
    }
    edge.vertices.push_back(v);
  }
  return edge;
}

// Carries what must be remembered from one pair of the record to the next. The edges and sources
// belong to the path being read until close_path moves them into the hatch; layer, colour, line
// weight, elevation and offset wait for finish. It holds references to the stream and the hatch,
// so both must outlive it.
struct HatchReading {
  SectionReader& sr;
  Hatch& e;
  std::vector<entities::BoundaryEdge> edges;
  std::vector<Handle> sources;
  std::int32_t path_flags = 0;
  bool path_open = false;
  std::string marker;
  std::string layer = "0";
  Color aci = Color::by_layer();
  LineWeight weight = LineWeight::by_layer();
  PointAccumulator elevation, offset;

  void close_path() {
    // A path that gathered no edges is not stored.
    if (!path_open || edges.empty()) return;
    e.boundary_paths.push_back({std::move(edges), std::move(sources), path_flags});
    // A vector that has been moved from is valid but its content is unspecified, so both are
    // cleared before the next path adds to them.
    edges.clear();
    sources.clear();
  }

  // Depends on the last 100 pair seen, so the same code can change meaning in the course of an
  // MPOLYGON record. Codes 11, 21 and 62 rely on it.
  bool in_mpolygon_part() const { return e.is_mpolygon && trim_unicode(marker) == "AcDbMPolygon"; }

  // Yes means the pair is used up, even if its value was unreadable and dropped; No leaves it to
  // read_entity_fields. Cases that open a list read on from the stream themselves and return with
  // the first pair they did not want given back.
  Result<PairTaken> take(DxfCodePair& p) {
    switch (p.code) {
      case 8: layer = std::move(p.value); return PairTaken::Yes;
      case 10: case 20: case 30:
        // path_open is never lowered again, so these codes can set the elevation only before the
        // first 92. Afterwards they belong to path or seed geometry.
        if (path_open) return PairTaken::No;
        elevation.take(p);
        return PairTaken::Yes;
      case 11: case 21:
        if (!in_mpolygon_part()) return PairTaken::No;
        offset.take(p);
        return PairTaken::Yes;
      case 62:
        // Code 62 is the fill colour in the AcDbMPolygon part and the entity's own colour
        // elsewhere.
        if (const auto v = p.as_int16()) (in_mpolygon_part() ? e.fill_color : aci) = Color::from_index(*v);
        return PairTaken::Yes;
      // This 72 is an edge type. The 72 in the header of a polyline path, which is a bulge flag,
      // is taken by read_polyline_path before it can get here.
      case 72: {
        const auto v = p.as_int16();
        if (!v) return PairTaken::Yes;
        auto edge = read_edge(sr, *v);
        if (!edge) return Unexpected(edge.error());
        if (*edge) edges.push_back(std::move(**edge));
        return PairTaken::Yes;
      }
      case 75: {
        const auto v = p.as_int16();
        if (v) e.style = entities::normalize_hatch_style(*v);
        return PairTaken::Yes;
      }
      case 76:
        if (const auto v = p.as_int16()) e.pattern_type = entities::normalize_pattern_type(*v);
        return PairTaken::Yes;
      case 78: return pattern_lines(p);
      // The path and edge counts are not needed: each 92 opens a path and each 72 adds an edge, so
      // the record's own pairs set the totals.
      case 91: case 93: return PairTaken::Yes;
      case 92: {
        // The previous path has to be stored first, while path_flags still holds its flags and
        // edges still holds its edges.
        close_path();
        path_flags = int_of(p);
        path_open = true;
        // An edge path returns here and grows through later 72 pairs, while a polyline path is
        // read whole at once.
        if ((path_flags & entities::BoundaryPath::kPolylineFlag) == 0) return PairTaken::Yes;
        auto edge = read_polyline_path(sr);
        if (!edge) return Unexpected(edge.error());
        edges.push_back(std::move(*edge));
        return PairTaken::Yes;
      }
      case 97: return source_handles(p);
      case 98: return seed_points(p);
      case 99: return e.is_mpolygon ? PairTaken::Yes : PairTaken::No;
      case 100: marker = p.value; return PairTaken::Yes;
      case 370:
        if (const auto v = p.as_int16()) weight = LineWeight::from_dxf_value(*v);
        return PairTaken::Yes;
      case 450: return gradient(p);
      default: return PairTaken::No;
    }
  }

  // Reads up to the declared number of lines in one go. A line collects its pairs in any order
  // until a 79 with its dashes, or a pair of a foreign code, closes it.
  Result<PairTaken> pattern_lines(const DxfCodePair& p) {
    const auto n = p.as_int16();
    if (!n || *n < 1) return PairTaken::Yes;
    for (int i = 0; i < *n; ++i) {
      entities::HatchPatternLine line;
      bool any = false;
      for (;;) {
        auto next = sr.stream.read_pair();
        if (!next) return Unexpected(next.error());
        if (!*next) break;
        DxfCodePair& q = **next;
        bool mine = true;
        switch (q.code) {
          case 53: line.angle = real_of(q) * kDegreesToRadians; break;
          case 43: line.base_point.x = real_of(q); break;
          case 44: line.base_point.y = real_of(q); break;
          case 45: line.offset.x = real_of(q); break;
          case 46: line.offset.y = real_of(q); break;
          case 79: {
            const auto d = q.as_int16();
            for (int k = 0, m = d && *d > 0 ? *d : 0; k < m; ++k) {
              auto dash = next_of(sr, 49);
              if (!dash) return Unexpected(dash.error());
              if (!*dash) break;
              line.dash_lengths.push_back(real_of(**dash));
            }
            any = true;
            // The 79 pair ends the line but is used up, so unlike the default case nothing is
            // given back. The next 53 then starts a new line instead of overwriting this one.
            mine = false;
            break;
          }
          default:
            sr.stream.push_back(std::move(q));
            mine = false;
            break;
        }
        if (!mine) break;
        any = true;
      }
      // A declared line with none of its pairs ends the list instead of padding it.
      if (!any) break;
      e.pattern_lines.push_back(std::move(line));
    }
    return PairTaken::Yes;
  }

  // The handles go to the path still being read and are stored with it by the next close_path. An
  // unreadable handle is skipped but counts towards the declared number.
  Result<PairTaken> source_handles(const DxfCodePair& p) {
    for (std::int64_t i = 0, n = bound_of(int_of(p)); i < n; ++i) {
      auto h = next_of(sr, 330);
      if (!h) return Unexpected(h.error());
      if (!*h) break;
      if (const auto v = (*h)->as_handle()) sources.push_back(*v);
    }
    return PairTaken::Yes;
  }

  Result<PairTaken> seed_points(const DxfCodePair& p) {
    for (std::int64_t i = 0, n = bound_of(int_of(p)); i < n; ++i) {
      // Seed points must be read here as a list, because take would not accept their 10 and 20
      // pairs once a path has been opened.
      auto xy = xy_item(sr, 10);
      if (!xy) return Unexpected(xy.error());
      if (!*xy) break;
      e.seed_points.push_back(**xy);
    }
    return PairTaken::Yes;
  }

  // Reads all gradient pairs up to the first foreign code, which goes back to the stream. Each 463
  // starts a new colour stop, and the 63 and 421 pairs after it fill in the latest one.
  Result<PairTaken> gradient(const DxfCodePair& p) {
    e.gradient_enabled = int_of(p) != 0;
    for (;;) {
      auto next = sr.stream.read_pair();
      if (!next) return Unexpected(next.error());
      if (!*next) return PairTaken::Yes;
      DxfCodePair& q = **next;
      switch (q.code) {
        case 451: e.gradient_reserved = int_of(q); break;
        case 452: e.gradient_single_color = flag_of(q); break;
        case 453: break;
        case 460: take_real(q, e.gradient_angle); break;
        case 461: take_real(q, e.gradient_shift); break;
        case 462: take_real(q, e.gradient_tint); break;
        case 463: e.gradient_colors.push_back({std::nullopt, std::nullopt, real_of(q), Color::by_layer()}); break;
        case 470: e.gradient_name = std::move(q.value); break;
        case 63:
          // An index colour never replaces a true colour, while a 421 replaces either, so the true
          // colour wins in whichever order the two arrive. Before the first 463 there is no stop
          // to fill and the pair is dropped.
          if (!e.gradient_colors.empty() && !e.gradient_colors.back().color.is_true_color())
            if (const auto v = q.as_int16()) e.gradient_colors.back().color = Color::from_index(*v);
          break;
        // Only the low 24 bits are kept as the colour, so -1 becomes 0xFFFFFF.
        case 421:
          if (!e.gradient_colors.empty())
            if (const auto v = q.as_int32())
              e.gradient_colors.back().color = Color::from_true_color_value(static_cast<std::uint32_t>(*v) & 0xFFFFFFu);
          break;
        default: sr.stream.push_back(std::move(q)); return PairTaken::Yes;
      }
    }
  }

  // Must run once, after the last pair: no 92 follows the final path, so only this call stores it,
  // and the layer text is moved out.
  void finish() {
    close_path();
    e.common.layer = std::move(layer);
    // A true colour already set on the entity takes precedence over the index from code 62.
    if (!e.common.color.is_true_color()) e.common.color = aci;
    e.common.line_weight = weight;
    // Only the Z of the elevation point is kept, and only if the point was complete; otherwise the
    // hatch keeps its default elevation.
    if (elevation.complete()) e.elevation = elevation.value().z;
    if (offset.complete()) e.mpolygon_offset = {offset.value().x, offset.value().y};
  }
};

EntityReadResult read_hatch(SectionReader& sr, bool mpolygon) {
  Hatch e;
  e.is_mpolygon = mpolygon;
  HatchReading reading{sr, e};
  auto ok = read_entity_fields(sr, e, kHatchFields, [&](DxfCodePair& p) { return reading.take(p); });
  if (!ok) return Unexpected(ok.error());
  // The reading works on e by reference, so it has to finish before e is moved into the result.
  reading.finish();
  return boxed_entity(std::move(e));
}

}  // namespace

EntityReadResult read_hatch_entity(SectionReader& sr, const EntityReadInput&) { return read_hatch(sr, false); }
EntityReadResult read_mpolygon_entity(SectionReader& sr, const EntityReadInput&) { return read_hatch(sr, true); }

}  // namespace drevanto::io::dxf::reader
