/*
 * Writes the basic geometric entities and the block delimiters as DXF records, one call per
 * entity. Each function opens the record with its name, head and first subclass marker, then adds
 * the groups of its kind in a fixed order; thickness and extrusion go through shared helpers.
 * Nothing is kept between calls, so output depends on the entity, the owner and the section writer
 * alone. Angle units differ by kind, so a conversion can't be copied from one writer to another.
 */
#include "io/dxf/writer/section_writer/entities/simple_entities.hpp"

#include "io/dxf/writer/section_writer/entities/entity_head.hpp"

namespace drevanto::io::dxf::writer {
namespace {

}  // namespace

WriteResult write_point(DxfSectionWriter& s, const entities::Point& e, Handle owner) {
  DXF_TRY(open_entity_record(s, "POINT", e.common, owner, "AcDbPoint"));
  DXF_TRY(s.w.write_point3(10, e.location));
  DXF_TRY(write_thickness(s.w, e.thickness));
  DXF_TRY(write_extrusion(s.w, e.normal));
  // Already in degrees here; -0.0 compares equal to 0 and is left out too.
  if (e.x_axis_angle != 0.0) DXF_TRY(s.w.write_double(50, e.x_axis_angle));
  return {};
}

WriteResult write_line(DxfSectionWriter& s, const entities::Line& e, Handle owner) {
  DXF_TRY(open_entity_record(s, "LINE", e.common, owner, "AcDbLine"));
  DXF_TRY(s.w.write_point3(10, e.start));
  DXF_TRY(s.w.write_point3(11, e.end));
  DXF_TRY(write_thickness(s.w, e.thickness));
  return write_extrusion(s.w, e.normal);
}

WriteResult write_circle(DxfSectionWriter& s, const entities::Circle& e, Handle owner) {
  DXF_TRY(open_entity_record(s, "CIRCLE", e.common, owner, "AcDbCircle"));
  DXF_TRY(s.w.write_point3(10, e.center));
  DXF_TRY(s.w.write_double(40, e.radius));
  DXF_TRY(write_thickness(s.w, e.thickness));
  return write_extrusion(s.w, e.normal);
}

// An arc is a circle record with a second subclass part: centre, radius, thickness and extrusion
// stand under the circle's marker, and only the two angles follow the arc's own.
WriteResult write_arc(DxfSectionWriter& s, const entities::Arc& e, Handle owner) {
  DXF_TRY(open_entity_record(s, "ARC", e.common, owner, "AcDbCircle"));
  DXF_TRY(s.w.write_point3(10, e.center));
  DXF_TRY(s.w.write_double(40, e.radius));
  DXF_TRY(write_thickness(s.w, e.thickness));
  DXF_TRY(write_extrusion(s.w, e.normal));
  DXF_TRY(s.w.write_string(100, "AcDbArc"));
  // Arc angles are held in radians and written in degrees: pi/2 goes out as 90.
  DXF_TRY(s.w.write_double(50, e.start_angle * kRadToDeg));
  return s.w.write_double(51, e.end_angle * kRadToDeg);
}

WriteResult write_ellipse(DxfSectionWriter& s, const entities::Ellipse& e, Handle owner) {
  DXF_TRY(open_entity_record(s, "ELLIPSE", e.common, owner, "AcDbEllipse"));
  DXF_TRY(s.w.write_point3(10, e.center));
  // DXF takes this point relative to the centre, so the axis is written as held, without adding
  // the centre.
  DXF_TRY(s.w.write_point3(11, e.major_axis));
  DXF_TRY(s.w.write_double(40, e.ratio));
  DXF_TRY(write_extrusion(s.w, e.normal));
  // Parameters stay in radians.
  DXF_TRY(s.w.write_double(41, e.start_parameter));
  // A full ellipse that ends at 2 pi writes about 6.283 here, not 360.
  return s.w.write_double(42, e.end_parameter);
}

WriteResult write_ray(DxfSectionWriter& s, const entities::Ray& e, Handle owner) {
  DXF_TRY(open_entity_record(s, "RAY", e.common, owner, "AcDbRay"));
  DXF_TRY(s.w.write_point3(10, e.base_point));
  // Group 11 is a direction here, not a second point as it is in a LINE.
  return s.w.write_point3(11, e.direction);
}

WriteResult write_xline(DxfSectionWriter& s, const entities::XLine& e, Handle owner) {
  DXF_TRY(open_entity_record(s, "XLINE", e.common, owner, "AcDbXline"));
  DXF_TRY(s.w.write_point3(10, e.base_point));
  return s.w.write_point3(11, e.direction);
}

WriteResult write_solid(DxfSectionWriter& s, const entities::Solid& e, Handle owner) {
  // Both names share one marker and one set of groups, so the record name alone tells a trace from
  // a solid.
  DXF_TRY(open_entity_record(s, e.is_trace ? "TRACE" : "SOLID", e.common, owner, "AcDbTrace"));
  DXF_TRY(s.w.write_point3(10, e.first_corner));
  DXF_TRY(s.w.write_point3(11, e.second_corner));
  DXF_TRY(s.w.write_point3(12, e.third_corner));
  DXF_TRY(s.w.write_point3(13, e.fourth_corner));
  DXF_TRY(write_thickness(s.w, e.thickness));
  return write_extrusion(s.w, e.normal);
}

WriteResult write_face3d(DxfSectionWriter& s, const entities::Face3D& e, Handle owner) {
  DXF_TRY(open_entity_record(s, "3DFACE", e.common, owner, "AcDbFace"));
  DXF_TRY(s.w.write_point3(10, e.first_corner));
  DXF_TRY(s.w.write_point3(11, e.second_corner));
  DXF_TRY(s.w.write_point3(12, e.third_corner));
  DXF_TRY(s.w.write_point3(13, e.fourth_corner));
  // The low four bits stand for the four edges: 5 hides the first and the third. With no bit set
  // the group is left out.
  if (e.invisible_edges != 0) DXF_TRY(s.w.write_i16(70, static_cast<std::int16_t>(e.invisible_edges & 0x0F)));
  return {};
}

WriteResult write_block(DxfSectionWriter& s, const entities::Block& e, Handle owner) {
  DXF_TRY(open_entity_record(s, "BLOCK", e.common, owner, "AcDbBlockBegin"));
  DXF_TRY(s.w.write_string(2, e.name));
  DXF_TRY(s.w.write_i16(70, 0));
  DXF_TRY(s.w.write_point3(10, e.base_point));
  // The name goes out twice, under 2 and again under 3.
  DXF_TRY(s.w.write_string(3, e.name));
  if (!e.xref_path.empty()) DXF_TRY(s.w.write_string(1, e.xref_path));
  if (!e.description.empty()) DXF_TRY(s.w.write_string(4, e.description));
  return {};
}

// The closing record has no groups of its own after the marker.
WriteResult write_block_end(DxfSectionWriter& s, const entities::BlockEnd& e, Handle owner) {
  return open_entity_record(s, "ENDBLK", e.common, owner, "AcDbBlockEnd");
}

}  // namespace drevanto::io::dxf::writer
