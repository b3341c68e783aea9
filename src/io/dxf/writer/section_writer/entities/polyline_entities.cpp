#include "io/dxf/writer/section_writer/entities/polyline_entities.hpp"

#include "io/dxf/writer/section_writer/entities/entity_head.hpp"
#include "io/dxf/writer/section_writer/xdata_writer.hpp"

namespace drevanto::io::dxf::writer {
namespace {

WriteResult write_vertex_head(DxfSectionWriter& s, Handle handle, const entities::EntityCommon& poly,
                              std::string_view layer, std::string_view subclass) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "VERTEX"));
  DXF_TRY(w.write_handle(5, handle));
  DXF_TRY(w.write_handle(330, poly.handle));
  DXF_TRY(w.write_string(100, "AcDbEntity"));
  DXF_TRY(w.write_string(8, layer));
  if (poly.color.kind() != Color::Kind::ByLayer) DXF_TRY(w.write_aci_color(62, poly.color));
  DXF_TRY(w.write_string(100, "AcDbVertex"));
  return w.write_string(100, subclass);
}

WriteResult write_seqend(DxfSectionWriter& s, const entities::EntityCommon& poly) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "SEQEND"));
  DXF_TRY(w.write_handle(5, s.take_invented_handle()));
  DXF_TRY(w.write_handle(330, poly.handle));
  DXF_TRY(w.write_string(100, "AcDbEntity"));
  if (s.paper_space != 0) DXF_TRY(w.write_i16(67, 1));
  return w.write_string(8, poly.layer);
}

WriteResult write_polyline_head(DxfSectionWriter& s, const entities::EntityCommon& c, Handle owner,
                                std::string_view subclass, double elevation, std::int16_t flags) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "POLYLINE"));
  DXF_TRY(write_entity_head(s, c, owner));
  DXF_TRY(w.write_string(100, subclass));
  DXF_TRY(w.write_i16(66, 1));
  DXF_TRY(w.write_point3(10, 0.0, 0.0, elevation));
  return w.write_i16(70, flags);
}

WriteResult write_polyline_2d_as_lw(DxfSectionWriter& s, const entities::Polyline2D& e, Handle owner) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "LWPOLYLINE"));
  DXF_TRY(write_entity_head(s, e.common, owner));
  DXF_TRY(w.write_string(100, "AcDbPolyline"));
  DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(e.vertices.size())));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(e.flags)));
  DXF_TRY(w.write_double(38, e.elevation));
  DXF_TRY(write_thickness(w, e.thickness));
  for (const entities::Vertex2D& v : e.vertices) {
    DXF_TRY(w.write_point2(10, v.location.x, v.location.y));
    DXF_TRY(w.write_double(40, v.start_width == 0.0 ? e.start_width : v.start_width));
    DXF_TRY(w.write_double(41, v.end_width == 0.0 ? e.end_width : v.end_width));
    DXF_TRY(w.write_double(42, v.bulge));
    if (v.id != 0) DXF_TRY(w.write_i32(91, v.id));
  }
  DXF_TRY(write_extrusion(w, e.normal));
  return write_xdata(w, e.common.extended_data.records);
}

}  // namespace

bool polyline2d_as_lw(const entities::Polyline2D& e, DxfVersion target) {
  if (target == DxfVersion::Unknown || target < DxfVersion::AC1015) return false;
  if ((e.flags & 0xFF7E) != 0 || e.smooth_type != 0) return false;
  for (const auto& v : e.vertices)
    if (v.flags != 0) return false;
  return true;
}

WriteResult write_polyline_2d(DxfSectionWriter& s, const entities::Polyline2D& e, Handle owner) {
  if (polyline2d_as_lw(e, s.version)) return write_polyline_2d_as_lw(s, e, owner);
  DxfTextWriter& w = s.w;
  DXF_TRY(write_polyline_head(s, e.common, owner, "AcDb2dPolyline", e.elevation, static_cast<std::int16_t>(e.flags)));
  DXF_TRY(write_thickness(w, e.thickness));
  if (e.start_width != 0.0) DXF_TRY(w.write_double(40, e.start_width));
  if (e.end_width != 0.0) DXF_TRY(w.write_double(41, e.end_width));
  DXF_TRY(write_extrusion(w, e.normal));
  DXF_TRY(write_xdata(w, e.common.extended_data.records));
  for (const entities::Vertex2D& v : e.vertices) {
    DXF_TRY(write_vertex_head(s, s.take_invented_handle(), e.common, e.common.layer, "AcDb2dVertex"));
    DXF_TRY(w.write_point3(10, v.location));
    if (v.start_width != 0.0) DXF_TRY(w.write_double(40, v.start_width));
    if (v.end_width != 0.0) DXF_TRY(w.write_double(41, v.end_width));
    if (v.bulge != 0.0) DXF_TRY(w.write_double(42, v.bulge));
    DXF_TRY(w.write_i16(70, v.flags));
    DXF_TRY(w.write_double(50, v.tangent_direction * kRadToDeg));
  }
  return write_seqend(s, e.common);
}

WriteResult write_polyline_3d(DxfSectionWriter& s, const entities::Polyline3D& e, Handle owner) {
  DxfTextWriter& w = s.w;
  const auto flags = static_cast<std::int16_t>((e.closed ? 1 : 0) | (e.spline_fit ? 4 : 0) | (e.is_3d ? 8 : 0) |
                                               (e.polygon_mesh ? 16 : 0) | (e.closed_n ? 32 : 0) |
                                               (e.polyface ? 64 : 0) | (e.linetype_generation ? 128 : 0));
  DXF_TRY(write_polyline_head(s, e.common, owner, "AcDb3dPolyline", e.elevation, flags));
  if (e.smooth_type != 0) DXF_TRY(w.write_i16(75, e.smooth_type));
  DXF_TRY(write_xdata(w, e.common.extended_data.records));
  for (const entities::Vertex3D& v : e.vertices) {
    const Handle h = v.handle != 0 ? v.handle : s.take_invented_handle();
    DXF_TRY(write_vertex_head(s, h, e.common, v.layer, "AcDb3dPolylineVertex"));
    DXF_TRY(w.write_point3(10, v.location));
    DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(v.flags)));
  }
  return write_seqend(s, e.common);
}

WriteResult write_lw_polyline(DxfSectionWriter& s, const entities::LwPolyline& e, Handle owner) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "LWPOLYLINE"));
  DXF_TRY(write_entity_head(s, e.common, owner));
  DXF_TRY(w.write_string(100, "AcDbPolyline"));
  DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(e.vertices.size())));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>((e.closed ? 1 : 0) | (e.linetype_generation ? 128 : 0))));
  DXF_TRY(w.write_double(38, e.elevation));
  DXF_TRY(write_thickness(w, e.thickness));
  if (e.constant_width != 0.0) DXF_TRY(w.write_double(43, e.constant_width));
  for (const entities::LwVertex& v : e.vertices) {
    DXF_TRY(w.write_point2(10, v.location));
    DXF_TRY(w.write_double(40, v.start_width));
    DXF_TRY(w.write_double(41, v.end_width));
    DXF_TRY(w.write_double(42, v.bulge));
    if (v.id != 0) DXF_TRY(w.write_i32(91, v.id));
  }
  return write_extrusion(w, e.normal);
}

}  // namespace drevanto::io::dxf::writer
