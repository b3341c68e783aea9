#include "io/dxf/writer/section_writer/entities/hatch_entities.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "io/dxf/writer/section_writer/entities/count_groups.hpp"
#include "io/dxf/writer/section_writer/entities/entity_head.hpp"

namespace drevanto::io::dxf::writer {
namespace {

using entities::BoundaryPath;

// Bulges at or below this magnitude count as straight segments.
constexpr double kBulgeEpsilon = 1e-10;

// Counts go out as the format's integer width; the 16-bit ones go through write_count16.
std::int32_t count32(std::size_t n) { return static_cast<std::int32_t>(n); }

std::int32_t rgb_value(const Color& c) {
  const Rgb rgb = c.rgb();
  return static_cast<std::int32_t>(rgb.r) * 65536 + rgb.g * 256 + rgb.b;
}

WriteResult write_edge(DxfTextWriter& w, DxfVersion, const entities::LineEdge& e) {
  DXF_TRY(w.write_i16(72, 1));
  DXF_TRY(w.write_point2(10, e.start));
  return w.write_point2(11, e.end);
}

WriteResult write_edge(DxfTextWriter& w, DxfVersion, const entities::CircularArcEdge& e) {
  DXF_TRY(w.write_i16(72, 2));
  DXF_TRY(w.write_point2(10, e.center));
  DXF_TRY(w.write_double(40, e.radius));
  DXF_TRY(w.write_double(50, e.start_angle * kRadToDeg));
  DXF_TRY(w.write_double(51, e.end_angle * kRadToDeg));
  return w.write_i16(73, e.counter_clockwise ? 1 : 0);
}

WriteResult write_edge(DxfTextWriter& w, DxfVersion, const entities::EllipticArcEdge& e) {
  DXF_TRY(w.write_i16(72, 3));
  DXF_TRY(w.write_point2(10, e.center));
  DXF_TRY(w.write_point2(11, e.major_axis));
  DXF_TRY(w.write_double(40, e.minor_ratio));
  // Already degrees: the conversion turns these before writing.
  DXF_TRY(w.write_double(50, e.start_angle));
  DXF_TRY(w.write_double(51, e.end_angle));
  return w.write_i16(73, e.counter_clockwise ? 1 : 0);
}

WriteResult write_edge(DxfTextWriter& w, DxfVersion target, const entities::SplineEdge& e) {
  DXF_TRY(w.write_i16(72, 4));
  DXF_TRY(w.write_i32(94, e.degree));
  DXF_TRY(w.write_i16(73, e.rational ? 1 : 0));
  DXF_TRY(w.write_i16(74, e.periodic ? 1 : 0));
  DXF_TRY(w.write_i32(95, count32(e.knots.size())));
  DXF_TRY(w.write_i32(96, count32(e.control_points.size())));
  for (const double k : e.knots) DXF_TRY(w.write_double(40, k));
  for (const entities::SplineControlPoint& p : e.control_points) {
    DXF_TRY(w.write_point2(10, p.x, p.y));
    if (e.rational) DXF_TRY(w.write_double(42, p.weight));
  }
  if (target == DxfVersion::Unknown || target < DxfVersion::AC1024) return {};
  DXF_TRY(w.write_i32(97, count32(e.fit_points.size())));
  if (e.fit_points.empty()) return {};
  for (const Vector2& p : e.fit_points) DXF_TRY(w.write_point2(11, p));
  DXF_TRY(w.write_point2(12, e.start_tangent));
  return w.write_point2(13, e.end_tangent);
}

WriteResult write_edge(DxfTextWriter& w, DxfVersion, const entities::PolylineEdge& e) {
  const bool bulged = std::ranges::any_of(e.vertices, [](const auto& v) { return std::fabs(v.bulge) > kBulgeEpsilon; });
  DXF_TRY(w.write_i16(72, bulged ? 1 : 0));
  DXF_TRY(w.write_i16(73, e.closed ? 1 : 0));
  DXF_TRY(w.write_i32(93, count32(e.vertices.size())));
  for (const entities::PolylineEdgeVertex& v : e.vertices) {
    DXF_TRY(w.write_point2(10, v.x, v.y));
    if (bulged) DXF_TRY(w.write_double(42, v.bulge));
  }
  return {};
}

WriteResult write_pattern(DxfTextWriter& w, const entities::Hatch& e) {
  DXF_TRY(w.write_double(52, e.pattern_angle * kRadToDeg));
  DXF_TRY(w.write_double(41, e.pattern_scale));
  DXF_TRY(w.write_i16(77, e.pattern_double ? 1 : 0));
  DXF_TRY(write_count16(w, 78, e.pattern_lines.size(), "pattern lines"));
  for (const entities::HatchPatternLine& line : e.pattern_lines) {
    DXF_TRY(w.write_double(53, line.angle * kRadToDeg));
    DXF_TRY(w.write_double(43, line.base_point.x));
    DXF_TRY(w.write_double(44, line.base_point.y));
    DXF_TRY(w.write_double(45, line.offset.x));
    DXF_TRY(w.write_double(46, line.offset.y));
    DXF_TRY(write_count16(w, 79, line.dash_lengths.size(), "dashes"));
    for (const double d : line.dash_lengths) DXF_TRY(w.write_double(49, d));
  }
  return {};
}

// The groups both record forms open with, from the subclass marker to the 71 flag.
WriteResult write_hatch_frame(DxfTextWriter& w, const entities::Hatch& e, bool associative) {
  DXF_TRY(w.write_point3(10, 0.0, 0.0, e.elevation));
  DXF_TRY(w.write_point3(210, e.normal));
  DXF_TRY(w.write_string(2, e.pattern_name));
  DXF_TRY(w.write_i16(70, e.solid_fill ? 1 : 0));
  return w.write_i16(71, associative ? 1 : 0);
}

WriteResult write_paths_and_pattern(DxfSectionWriter& s, const entities::Hatch& e) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_i32(91, count32(e.boundary_paths.size())));
  for (const BoundaryPath& path : e.boundary_paths) DXF_TRY(write_hatch_loops(s, path));
  DXF_TRY(w.write_i16(75, e.style));
  DXF_TRY(w.write_i16(76, e.pattern_type));
  if (!e.solid_fill) DXF_TRY(write_pattern(w, e));
  return {};
}

WriteResult write_hatch_record(DxfSectionWriter& s, const entities::Hatch& e, Handle owner) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "HATCH"));
  DXF_TRY(write_entity_head(s, e.common, owner));
  DXF_TRY(w.write_string(100, "AcDbHatch"));
  const bool associative = e.associative && hatch_has_written_source(e.boundary_paths, s.written_handles);
  DXF_TRY(write_hatch_frame(w, e, associative));
  DXF_TRY(write_paths_and_pattern(s, e));
  const bool derived = std::ranges::any_of(
      e.boundary_paths, [](const BoundaryPath& p) { return (p.flags & BoundaryPath::kDerivedFlag) != 0; });
  if (derived) DXF_TRY(w.write_double(47, e.pixel_size));
  DXF_TRY(w.write_i32(98, count32(e.seed_points.size())));
  for (const Vector2& p : e.seed_points) DXF_TRY(w.write_point2(10, p));
  return write_hatch_gradient(w, e);
}

WriteResult write_mpolygon_record(DxfSectionWriter& s, const entities::Hatch& e, Handle owner) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "MPOLYGON"));
  DXF_TRY(write_entity_head(s, e.common, owner));
  DXF_TRY(w.write_string(100, "AcDbMPolygon"));
  // Stands where the record's version group would be; written again after the paths.
  DXF_TRY(w.write_i16(75, e.style));
  // The written-handle set is not consulted for the MPOLYGON form.
  const bool associative =
      e.associative && std::ranges::any_of(e.boundary_paths, [](const BoundaryPath& p) {
        return std::ranges::any_of(p.source_handles, [](Handle h) { return h != 0; });
      });
  DXF_TRY(write_hatch_frame(w, e, associative));
  DXF_TRY(write_paths_and_pattern(s, e));
  DXF_TRY(w.write_aci_color(62, e.fill_color));
  DXF_TRY(w.write_point2(11, e.mpolygon_offset));
  DXF_TRY(w.write_i32(99, 0));
  return write_hatch_gradient(w, e);
}

}  // namespace

bool hatch_has_written_source(std::span<const BoundaryPath> paths, const HandleSet& written) {
  if (written.empty()) {
    return std::ranges::any_of(paths, [](const BoundaryPath& p) { return !p.source_handles.empty(); });
  }
  return std::ranges::any_of(paths, [&](const BoundaryPath& p) {
    return std::ranges::any_of(p.source_handles, [&](Handle h) { return h != 0 && written.contains(h); });
  });
}

WriteResult write_hatch_boundary_paths(DxfTextWriter& w, DxfVersion target, const entities::BoundaryEdge& edge) {
  return std::visit([&](const auto& e) { return write_edge(w, target, e); }, edge);
}

WriteResult write_hatch_loops(DxfSectionWriter& s, const BoundaryPath& path) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_i32(92, path.flags));
  if ((path.flags & BoundaryPath::kPolylineFlag) == 0) DXF_TRY(w.write_i32(93, count32(path.edges.size())));
  for (const entities::BoundaryEdge& edge : path.edges) DXF_TRY(write_hatch_boundary_paths(w, s.version, edge));

  // With a handle set, only the non-zero handles the output holds; otherwise all as stored.
  const bool filtered = !s.written_handles.empty();
  const auto kept = [&](Handle h) { return !filtered || (h != 0 && s.written_handles.contains(h)); };
  DXF_TRY(w.write_i32(97, count32(static_cast<std::size_t>(std::ranges::count_if(path.source_handles, kept)))));
  for (const Handle h : path.source_handles) {
    if (kept(h)) DXF_TRY(w.write_handle(330, h));
  }
  return {};
}

WriteResult write_hatch_gradient(DxfTextWriter& w, const entities::Hatch& e) {
  if (!e.gradient_enabled) return {};
  DXF_TRY(w.write_i32(450, 1));
  DXF_TRY(w.write_i32(451, e.gradient_reserved));
  DXF_TRY(w.write_double(460, e.gradient_angle));
  DXF_TRY(w.write_double(461, e.gradient_shift));
  DXF_TRY(w.write_i32(452, e.gradient_single_color ? 1 : 0));
  DXF_TRY(w.write_double(462, e.gradient_tint));
  DXF_TRY(w.write_i32(453, count32(e.gradient_colors.size())));
  for (const entities::GradientColorEntry& c : e.gradient_colors) {
    DXF_TRY(w.write_double(463, c.value));
    DXF_TRY(w.write_aci_color(63, c.color));
    if (c.color.is_true_color()) DXF_TRY(w.write_i32(421, rgb_value(c.color)));
  }
  return w.write_string(470, e.gradient_name);
}

WriteResult write_hatch(DxfSectionWriter& s, const entities::Hatch& e, Handle owner) {
  return e.is_mpolygon ? write_mpolygon_record(s, e, owner) : write_hatch_record(s, e, owner);
}

}  // namespace drevanto::io::dxf::writer
