#include "io/dxf/writer/section_writer/entities/spline_entities.hpp"

#include <cstdint>
#include <span>

#include "entities/spline_fit.hpp"
#include "io/dxf/writer/section_writer/entities/count_groups.hpp"
#include "io/dxf/writer/section_writer/entities/entity_head.hpp"

namespace drevanto::io::dxf::writer {
namespace {

// A tangent of all zero components (-0.0 included) means none was given.
bool has_tangent(const Vector3& t) { return t.x != 0.0 || t.y != 0.0 || t.z != 0.0; }

// The fit tolerance the CAD program stores for a curve through every fit point.
constexpr double kZeroFitTolerance = 1e-10;
// Values the CAD program computes while saving a fit-point spline with its control points: flag
// bits 1024 and 32 (8 too when the curve is planar) and the two tolerances of a curve held by
// control points.
constexpr std::uint16_t kFittedFlags = 1024 | 32;
constexpr double kFittedKnotTolerance = 1e-9;
constexpr double kFittedControlTolerance = 1e-10;

// A spline held by fit data alone whose curve passes through its fit points: an open cubic,
// chord-length knots. Its control points are computed as the CAD program computes them.
bool takes_computed_control_points(const entities::Spline& sp) {
  return sp.knots.empty() && sp.control_points.empty() && sp.fit_points.size() >= 2 && sp.degree == 3 &&
         !sp.closed && !sp.periodic && !sp.rational && sp.knot_parameterization == 0 &&
         sp.fit_tolerance >= 0.0 && sp.fit_tolerance <= kZeroFitTolerance &&
         sp.fit_points.size() + 6 <= kMaxCount16;
}

}  // namespace

WriteResult write_spline(DxfTextWriter& w, const entities::Spline& sp) {
  // Kept per thread so that its lists keep their room from one spline to the next.
  thread_local entities::CubicFit fit;
  const bool fitted = takes_computed_control_points(sp) &&
                      entities::interpolate_fit_points(sp.fit_points, sp.start_tangent, sp.end_tangent, fit);
  const std::span<const double> knots = fitted ? std::span<const double>(fit.knots) : sp.knots;
  const std::span<const Vector3> control = fitted ? std::span<const Vector3>(fit.control_points) : sp.control_points;
  std::uint16_t flags = sp.dxf_flags();
  if (fitted) flags |= kFittedFlags | (entities::points_planar(control) ? 8 : 0);
  DXF_TRY(w.write_string(100, "AcDbSpline"));
  DXF_TRY(write_extrusion(w, sp.normal));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(flags)));
  DXF_TRY(w.write_i16(71, static_cast<std::int16_t>(sp.degree)));
  DXF_TRY(write_count16(w, 72, knots.size(), "knots"));
  DXF_TRY(write_count16(w, 73, control.size(), "control points"));
  DXF_TRY(write_count16(w, 74, sp.fit_points.size(), "fit points"));
  const bool default_knot_tolerance = fitted && sp.knot_tolerance == 0.0;
  const bool default_control_tolerance = fitted && sp.control_point_tolerance == 0.0;
  DXF_TRY(w.write_double(42, default_knot_tolerance ? kFittedKnotTolerance : sp.knot_tolerance));
  DXF_TRY(w.write_double(43, default_control_tolerance ? kFittedControlTolerance : sp.control_point_tolerance));
  DXF_TRY(w.write_double(44, sp.fit_tolerance));
  if (has_tangent(sp.start_tangent)) DXF_TRY(w.write_point3(12, sp.start_tangent));
  if (has_tangent(sp.end_tangent)) DXF_TRY(w.write_point3(13, sp.end_tangent));
  for (const double k : knots) DXF_TRY(w.write_double(40, k));
  for (std::size_t i = 0; i < control.size(); ++i) {
    DXF_TRY(w.write_point3(10, control[i]));
    if (sp.rational) DXF_TRY(w.write_double(41, i < sp.weights.size() ? sp.weights[i] : 1.0));
  }
  for (const Vector3& p : sp.fit_points) DXF_TRY(w.write_point3(11, p));
  return {};
}

WriteResult write_spline_entity(DxfSectionWriter& s, const entities::Spline& e, Handle owner) {
  DXF_TRY(s.w.write_string(0, "SPLINE"));
  DXF_TRY(write_entity_head(s, e.common, owner));
  return write_spline(s.w, e);
}

WriteResult write_helix(DxfSectionWriter& s, const entities::Helix& e, Handle owner) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "HELIX"));
  DXF_TRY(write_entity_head(s, e.common, owner));
  DXF_TRY(write_spline(w, e.spline));
  DXF_TRY(w.write_string(100, "AcDbHelix"));
  DXF_TRY(w.write_i32(90, e.major_release));
  DXF_TRY(w.write_i32(91, e.maintenance_release));
  DXF_TRY(w.write_point3(10, e.axis_base_point));
  DXF_TRY(w.write_point3(11, e.start_point));
  DXF_TRY(w.write_point3(12, e.axis_vector));
  DXF_TRY(w.write_double(40, e.radius));
  DXF_TRY(w.write_double(41, e.turns));
  DXF_TRY(w.write_double(42, e.turn_height));
  DXF_TRY(w.write_bool(290, e.handedness != 0));
  return w.write_byte(280, e.constraint);
}

}  // namespace drevanto::io::dxf::writer
