#include "io/dxf/writer/section_writer/entities/spline_entities.hpp"

#include <cstdint>

#include "io/dxf/writer/section_writer/entities/count_groups.hpp"
#include "io/dxf/writer/section_writer/entities/entity_head.hpp"

namespace drevanto::io::dxf::writer {
namespace {

// A tangent of all zero components (-0.0 included) means none was given.
bool has_tangent(const Vector3& t) { return t.x != 0.0 || t.y != 0.0 || t.z != 0.0; }

}  // namespace

WriteResult write_spline(DxfTextWriter& w, const entities::Spline& sp) {
  DXF_TRY(w.write_string(100, "AcDbSpline"));
  DXF_TRY(write_extrusion(w, sp.normal));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(sp.dxf_flags())));
  DXF_TRY(w.write_i16(71, static_cast<std::int16_t>(sp.degree)));
  DXF_TRY(write_count16(w, 72, sp.knots.size(), "knots"));
  DXF_TRY(write_count16(w, 73, sp.control_points.size(), "control points"));
  DXF_TRY(write_count16(w, 74, sp.fit_points.size(), "fit points"));
  DXF_TRY(w.write_double(42, sp.knot_tolerance));
  DXF_TRY(w.write_double(43, sp.control_point_tolerance));
  DXF_TRY(w.write_double(44, sp.fit_tolerance));
  if (has_tangent(sp.start_tangent)) DXF_TRY(w.write_point3(12, sp.start_tangent));
  if (has_tangent(sp.end_tangent)) DXF_TRY(w.write_point3(13, sp.end_tangent));
  for (const double k : sp.knots) DXF_TRY(w.write_double(40, k));
  for (std::size_t i = 0; i < sp.control_points.size(); ++i) {
    DXF_TRY(w.write_point3(10, sp.control_points[i]));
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
