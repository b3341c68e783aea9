/*
 * Writes the polyline kinds and the two meshes. The light-weight forms are a single record with
 * the vertices inline; the others are a POLYLINE followed by VERTEX records and a closing SEQEND,
 * which point back to it by handle. Sub-records reuse the handle they hold and otherwise draw an
 * invented one from the section writer, in output order. polyline2d_as_lw decides the form of a 2D
 * polyline, and kept_seqend_handle asks the same function so that its answer agrees with what is
 * written.
 */
#include "io/dxf/writer/section_writer/entities/polyline_entities.hpp"

#include "entities/seqend_handle.hpp"
#include "io/dxf/writer/section_writer/entities/count_groups.hpp"
#include "io/dxf/writer/section_writer/entities/entity_head.hpp"
#include "io/dxf/writer/section_writer/xdata_writer.hpp"

namespace drevanto::io::dxf::writer {
namespace {

// The groups every VERTEX sub-record starts with. `style` is the polyline's, for the kinds whose
// vertices repeat its linetype, colour and line weight (as its SEQEND does, only those not by
// layer); null for polyface vertices. `reactors` are the vertex record's own; as in the CAD
// program's files they come before the owner.
WriteResult write_vertex_head(DxfSectionWriter& s, Handle handle, Handle polyline, std::string_view layer,
                              const entities::EntityCommon* style, std::string_view subclass,
                              std::span<const Handle> reactors = {}) {
  // The markers run from general to specific, and groups belong to the marker before them: layer
  // and style must stay under AcDbEntity, and what the caller writes after this returns falls
  // under the last subclass.
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "VERTEX"));
  DXF_TRY(w.write_handle(5, handle));
  DXF_TRY(write_entity_reactors(s, reactors));
  DXF_TRY(w.write_handle(330, polyline));
  DXF_TRY(w.write_string(100, "AcDbEntity"));
  DXF_TRY(w.write_string(8, layer));
  if (style != nullptr) DXF_TRY(write_owner_style(s, *style));
  DXF_TRY(w.write_string(100, "AcDbVertex"));
  return w.write_string(100, subclass);
}

// Shorthand for the kinds whose vertices repeat the polyline's style: one argument supplies both
// the owner handle and the style. Polyface vertices call the longer form directly to pass null.
WriteResult write_vertex_head(DxfSectionWriter& s, Handle handle, const entities::EntityCommon& poly,
                              std::string_view layer, std::string_view subclass, std::span<const Handle> reactors = {}) {
  return write_vertex_head(s, handle, poly.handle, layer, &poly, subclass, reactors);
}

// A sub-record's own handle, or the next invented one when it holds none.
Handle own_or_invented(DxfSectionWriter& s, Handle own) { return own != 0 ? own : s.take_invented_handle(); }

// The end record is owned by the polyline itself, not by the polyline's owner, and repeats its
// layer and style.
WriteResult write_seqend(DxfSectionWriter& s, const entities::EntityCommon& poly, Handle handle) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "SEQEND"));
  DXF_TRY(w.write_handle(5, handle));
  DXF_TRY(w.write_handle(330, poly.handle));
  DXF_TRY(w.write_string(100, "AcDbEntity"));
  // The group is written for paper space only; in DXF its absence means model space.
  if (s.paper_space != 0) DXF_TRY(w.write_i16(67, 1));
  DXF_TRY(w.write_string(8, poly.layer));
  return write_owner_style(s, poly);
}

// For a kind that holds no SEQEND handle. The handle is drawn at the call, so after those of the
// vertices.
WriteResult write_seqend(DxfSectionWriter& s, const entities::EntityCommon& poly) {
  return write_seqend(s, poly, s.take_invented_handle());
}

// An empty optional and a kept 0 come to the same thing: a handle is invented.
WriteResult write_seqend(DxfSectionWriter& s, const entities::EntityCommon& poly, const std::optional<Handle>& kept) {
  return write_seqend(s, poly, own_or_invented(s, kept.value_or(0)));
}

WriteResult write_polyline_head(DxfSectionWriter& s, const entities::EntityCommon& c, Handle owner,
                                std::string_view subclass, double elevation, std::int16_t flags) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "POLYLINE"));
  DXF_TRY(write_entity_head(s, c, owner));
  DXF_TRY(w.write_string(100, subclass));
  // 66 announces that vertex records follow, so every caller has to finish with write_seqend, even
  // for an empty vertex list.
  DXF_TRY(w.write_i16(66, 1));
  // The point is only a carrier for the elevation: 2.5 gives (0, 0, 2.5).
  DXF_TRY(w.write_point3(10, 0.0, 0.0, elevation));
  return w.write_i16(70, flags);
}

// The LWPOLYLINE record up to its vertices, shared by the light-weight kind and the light-weight
// form of a plain 2D polyline.
WriteResult write_lw_head(DxfSectionWriter& s, const entities::EntityCommon& common, Handle owner,
                          std::size_t vertex_count, std::int16_t flags, double elevation, double thickness) {
  // The count goes out ahead of the vertices, so vertex_count must be the size of the list the
  // caller then writes. The elevation has a group of its own here instead of the z of a dummy
  // point.
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "LWPOLYLINE"));
  DXF_TRY(write_entity_head(s, common, owner));
  DXF_TRY(w.write_string(100, "AcDbPolyline"));
  DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(vertex_count)));
  DXF_TRY(w.write_i16(70, flags));
  DXF_TRY(w.write_double(38, elevation));
  return write_thickness(w, thickness);
}

// The light-weight form: one record, the vertex widths defaulting to the polyline's. The
// vertices' and the SEQEND's own handles go unused (the handle count stays an upper bound).
WriteResult write_polyline_2d_as_lw(DxfSectionWriter& s, const entities::Polyline2D& e, Handle owner) {
  DxfTextWriter& w = s.w;
  // The flags can be passed on whole, because polyline2d_as_lw has let through none but bits 1 and
  // 128.
  DXF_TRY(write_lw_head(s, e.common, owner, e.vertices.size(), static_cast<std::int16_t>(e.flags), e.elevation,
                        e.thickness));
  for (const entities::Vertex2D& v : e.vertices) {
    DXF_TRY(w.write_point2(10, v.location.x, v.location.y));
    // A vertex width of 0 means inherited. It is resolved here because this form writes no width
    // for the polyline as a whole: with a polyline width of 0.5, a vertex 0 becomes 0.5 and a
    // vertex 0.2 stays 0.2.
    DXF_TRY(w.write_double(40, v.start_width == 0.0 ? e.start_width : v.start_width));
    DXF_TRY(w.write_double(41, v.end_width == 0.0 ? e.end_width : v.end_width));
    DXF_TRY(w.write_double(42, v.bulge));
    if (v.id != 0) DXF_TRY(w.write_i32(91, v.id));
  }
  DXF_TRY(write_extrusion(w, e.normal));
  // Written here, as the POLYLINE form does, so the caller of write_polyline_2d must not add the
  // extended data again, whichever form was chosen. write_lw_polyline differs: it leaves them to
  // its caller.
  return write_xdata(w, e.common.xdata().records);
}

}  // namespace

bool polyline2d_as_lw(const entities::Polyline2D& e, DxfVersion target) {
  // Unknown is tested by name, so the result does not depend on where it stands in the enum; such
  // a target keeps the POLYLINE form.
  if (target == DxfVersion::Unknown || target < DxfVersion::AC1015) return false;
  // The mask covers the low 16 bits except 1 and 128. Flags 129 leave 0 and pass; flags 5 leave 4
  // and rule the light-weight form out.
  if ((e.flags & 0xFF7E) != 0 || e.smooth_type != 0) return false;
  for (const auto& v : e.vertices)
    if (v.flags != 0) return false;
  return true;
}

WriteResult write_polyline_2d(DxfSectionWriter& s, const entities::Polyline2D& e, Handle owner) {
  // The form is chosen before anything is written, as the two share no record name or head.
  if (polyline2d_as_lw(e, s.version)) return write_polyline_2d_as_lw(s, e, owner);
  DxfTextWriter& w = s.w;
  DXF_TRY(write_polyline_head(s, e.common, owner, "AcDb2dPolyline", e.elevation, static_cast<std::int16_t>(e.flags)));
  DXF_TRY(write_thickness(w, e.thickness));
  // A width of 0 is the DXF default and is left out, here and on the vertices.
  if (e.start_width != 0.0) DXF_TRY(w.write_double(40, e.start_width));
  if (e.end_width != 0.0) DXF_TRY(w.write_double(41, e.end_width));
  DXF_TRY(write_extrusion(w, e.normal));
  // Extended data belong to the record they follow, so they must precede the first VERTEX; later
  // they would attach to a vertex.
  DXF_TRY(write_xdata(w, e.common.xdata().records));
  for (const entities::Vertex2D& v : e.vertices) {
    DXF_TRY(write_vertex_head(s, own_or_invented(s, v.handle), e.common, e.common.layer, "AcDb2dVertex"));
    DXF_TRY(w.write_point3(10, v.location));
    if (v.start_width != 0.0) DXF_TRY(w.write_double(40, v.start_width));
    if (v.end_width != 0.0) DXF_TRY(w.write_double(41, v.end_width));
    if (v.bulge != 0.0) DXF_TRY(w.write_double(42, v.bulge));
    DXF_TRY(w.write_i16(70, v.flags));
    // The tangent is held in radians and written in degrees: pi/2 gives 90.
    DXF_TRY(w.write_double(50, v.tangent_direction * kRadToDeg));
  }
  return write_seqend(s, e.common, e.seqend_handle);
}

WriteResult write_polyline_3d(DxfSectionWriter& s, const entities::Polyline3D& e, Handle owner) {
  DxfTextWriter& w = s.w;
  // The flag word is put together from separate booleans: closed, 3D and linetype generation give
  // 1 + 8 + 128 = 137.
  const auto flags = static_cast<std::int16_t>((e.closed ? 1 : 0) | (e.spline_fit ? 4 : 0) | (e.is_3d ? 8 : 0) |
                                               (e.polygon_mesh ? 16 : 0) | (e.closed_n ? 32 : 0) |
                                               (e.polyface ? 64 : 0) | (e.linetype_generation ? 128 : 0));
  DXF_TRY(write_polyline_head(s, e.common, owner, "AcDb3dPolyline", e.elevation, flags));
  if (e.smooth_type != 0) DXF_TRY(w.write_i16(75, e.smooth_type));
  DXF_TRY(write_xdata(w, e.common.xdata().records));
  for (const entities::Vertex3D& v : e.vertices) {
    const Handle h = v.handle != 0 ? v.handle : s.take_invented_handle();
    // Layer and reactors are the vertex's own, while linetype, colour and line weight come from
    // the polyline.
    DXF_TRY(write_vertex_head(s, h, e.common, v.layer, "AcDb3dPolylineVertex", v.reactors));
    DXF_TRY(w.write_point3(10, v.location));
    DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(v.flags)));
  }
  return write_seqend(s, e.common, e.seqend_handle);
}

WriteResult write_lw_polyline(DxfSectionWriter& s, const entities::LwPolyline& e, Handle owner) {
  DxfTextWriter& w = s.w;
  // Only two flags exist in this form: closed gives 1, linetype generation 128, both 129.
  DXF_TRY(write_lw_head(s, e.common, owner, e.vertices.size(),
                        static_cast<std::int16_t>((e.closed ? 1 : 0) | (e.linetype_generation ? 128 : 0)), e.elevation,
                        e.thickness));
  if (e.constant_width != 0.0) DXF_TRY(w.write_double(43, e.constant_width));
  for (const entities::LwVertex& v : e.vertices) {
    DXF_TRY(w.write_point2(10, v.location));
    // Unlike in write_polyline_2d_as_lw, the widths go out as held: a 0 stays 0 and does not fall
    // back to constant_width.
    DXF_TRY(w.write_double(40, v.start_width));
    DXF_TRY(w.write_double(41, v.end_width));
    DXF_TRY(w.write_double(42, v.bulge));
    if (v.id != 0) DXF_TRY(w.write_i32(91, v.id));
  }
  return write_extrusion(w, e.normal);
}


WriteResult write_polyline(DxfSectionWriter& s, const entities::Polyline& e, Handle owner) {
  DxfTextWriter& w = s.w;
  // Bit 8 marks a 3D polyline and is set in every case, so an open one has flags 8 and a closed
  // one 9.
  DXF_TRY(write_polyline_head(s, e.common, owner, "AcDb3dPolyline", 0.0, static_cast<std::int16_t>((e.closed ? 1 : 0) | 8)));
  DXF_TRY(write_xdata(w, e.common.xdata().records));
  for (const entities::PolylineVertex& v : e.vertices) {
    DXF_TRY(write_vertex_head(s, s.take_invented_handle(), e.common, e.common.layer, "AcDb3dPolylineVertex"));
    DXF_TRY(w.write_point3(10, v.location));
    // 32 marks the vertex of a 3D polyline; this kind sets no other vertex flag.
    DXF_TRY(w.write_i16(70, 32));
  }
  return write_seqend(s, e.common);
}

// The answer has to match what the writers above do for the same target, so a change in when they
// write a SEQEND, or from which field, must be repeated here.
Handle kept_seqend_handle(const entities::Entity& e, DxfVersion target) {
  using entities::EntityType;
  // An insert writes a SEQEND only after attributes, a 2D polyline none as LWPOLYLINE.
  if (e.kind() == EntityType::Insert && static_cast<const entities::Insert&>(e).attributes.empty()) return 0;
  // This is the one case that depends on the target. With the default Unknown the light-weight
  // form is ruled out, so a kept handle is reported.
  if (e.kind() == EntityType::Polyline2D && polyline2d_as_lw(static_cast<const entities::Polyline2D&>(e), target))
    return 0;
  // The qualified name reaches the function in entities that reads the stored handle, not this
  // one.
  return entities::kept_seqend_handle(e).value_or(0);
}

// Vertices and faces both become VERTEX records, the vertices first. Faces name vertices by
// position, so the vertex order must be kept as held.
WriteResult write_polyface_mesh(DxfSectionWriter& s, const entities::PolyfaceMesh& e, Handle owner) {
  DxfTextWriter& w = s.w;
  DXF_TRY(write_polyline_head(s, e.common, owner, "AcDbPolyFaceMesh", e.elevation, static_cast<std::int16_t>(e.flags)));
  DXF_TRY(write_count16(w, 71, e.vertices.size(), "mesh vertices"));
  DXF_TRY(write_count16(w, 72, e.faces.size(), "mesh faces"));
  DXF_TRY(write_xdata(w, e.common.xdata().records));
  for (const entities::PolyfaceVertex& v : e.vertices) {
    const Handle h = own_or_invented(s, v.common.handle);
    DXF_TRY(write_vertex_head(s, h, e.common.handle, v.common.layer, nullptr, "AcDbPolyFaceMeshVertex",
                              v.common.reactors()));
    DXF_TRY(w.write_point3(10, v.location));
    // 192 is 64 + 128, the pair that marks a polyface vertex. It is added to the held flags, so a
    // vertex with flags 0 still gets it.
    DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(v.flags | 192)));
  }
  for (const entities::PolyfaceFace& f : e.faces) {
    // A face is also named VERTEX but carries no AcDbVertex marker and may have a colour of its
    // own, so its head is written here and not by write_vertex_head.
    DXF_TRY(w.write_string(0, "VERTEX"));
    DXF_TRY(w.write_handle(5, own_or_invented(s, f.common.handle)));
    DXF_TRY(write_entity_reactors(s, f.common.reactors()));
    DXF_TRY(w.write_handle(330, e.common.handle));
    DXF_TRY(w.write_string(100, "AcDbEntity"));
    DXF_TRY(w.write_string(8, f.common.layer));
    // The face's own colour, not its common data's; a true colour goes out as 420 alone.
    if (f.color) {
      if (f.color->is_true_color())
        DXF_TRY(w.write_i32(420, static_cast<std::int32_t>(f.color->true_color_value())));
      else
        DXF_TRY(w.write_aci_color(62, *f.color));
    }
    DXF_TRY(w.write_string(100, "AcDbFaceRecord"));
    // A face has no location; the point is a fixed zero.
    DXF_TRY(w.write_point3(10, 0.0, 0.0, 0.0));
    // 128 without 64 tells a face from a vertex.
    DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(f.flags | 128)));
    DXF_TRY(w.write_i16(71, f.vertex_indices[0]));
    DXF_TRY(w.write_i16(72, f.vertex_indices[1]));
    DXF_TRY(w.write_i16(73, f.vertex_indices[2]));
    // A fourth index of 0 means a triangle: 1, 2, 3, 0 writes 71 to 73 only. A negative index is
    // not 0 and is written.
    if (f.vertex_indices[3] != 0) DXF_TRY(w.write_i16(74, f.vertex_indices[3]));
  }
  return write_seqend(s, e.common, e.seqend_handle);
}

WriteResult write_polygon_mesh(DxfSectionWriter& s, const entities::PolygonMesh& e, Handle owner) {
  DxfTextWriter& w = s.w;
  // Bit 16 marks a polygon mesh and is forced in case the held flags lack it: 1 becomes 17.
  DXF_TRY(write_polyline_head(s, e.common, owner, "AcDbPolygonMesh", 0.0, static_cast<std::int16_t>(e.flags | 16)));
  // The grid size comes from the entity's fields, not from the vertex list, so the list must hold
  // m times n vertices, in grid order.
  DXF_TRY(w.write_i16(71, e.m_vertex_count));
  DXF_TRY(w.write_i16(72, e.n_vertex_count));
  DXF_TRY(w.write_i16(73, e.m_density));
  DXF_TRY(w.write_i16(74, e.n_density));
  DXF_TRY(w.write_i16(75, static_cast<std::int16_t>(e.smooth_type)));
  DXF_TRY(write_extrusion(w, e.normal));
  DXF_TRY(write_xdata(w, e.common.xdata().records));
  for (const entities::PolygonMeshVertex& v : e.vertices) {
    DXF_TRY(write_vertex_head(s, own_or_invented(s, v.common.handle), e.common, v.common.layer, "AcDbPolygonMeshVertex",
                              v.common.reactors()));
    DXF_TRY(w.write_point3(10, v.location));
    // Bit 64 marks a mesh vertex; the CAD program writes it on every one.
    DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(v.flags | 64)));
  }
  return write_seqend(s, e.common, e.seqend_handle);
}

}  // namespace drevanto::io::dxf::writer
