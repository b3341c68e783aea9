/*
 * Turns meshes, raster images, wipeouts and underlays into DXF records, one call per entity. Each
 * writer opens its record first, which puts out the name, the head and the subclass marker, then
 * sends its own groups through the section's text writer in a fixed order. Images and wipeouts
 * pass through the same two templates, first the frame and then the clip boundary. Counts go out
 * ahead of the lists they describe, so each must match what its loop then writes.
 */
#include "io/dxf/writer/section_writer/entities/raster_entities.hpp"

#include <cstdint>
#include <type_traits>

#include "io/dxf/writer/section_writer/entities/entity_head.hpp"

namespace drevanto::io::dxf::writer {
namespace {

// The groups IMAGE and WIPEOUT share up to the reactor handle. A wipeout has no image
// definition; the CAD program writes its two handles as 0 all the same.
template <typename T>
WriteResult write_raster_frame(DxfSectionWriter& s, const T& e) {
  // The tests on this constant are plain ifs, so both branches compile for both types: each must
  // have the image definition, reactor and clip mode members even where they go unwritten.
  constexpr bool wipeout = std::is_same_v<T, entities::Wipeout>;
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_i32(90, e.class_version));
  DXF_TRY(w.write_point3(10, e.insertion_point));
  DXF_TRY(w.write_point3(11, e.u_vector));
  DXF_TRY(w.write_point3(12, e.v_vector));
  DXF_TRY(w.write_double(13, e.size.x));
  DXF_TRY(w.write_double(23, e.size.y));
  // An image without a definition handle leaves the group out, while a wipeout without one still
  // writes 0.
  if (e.image_def_handle || wipeout) DXF_TRY(w.write_handle(340, e.image_def_handle.value_or(0)));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(e.display_flags)));
  DXF_TRY(w.write_byte(280, e.clipping_state));
  DXF_TRY(w.write_byte(281, e.brightness));
  DXF_TRY(w.write_byte(282, e.contrast));
  DXF_TRY(w.write_byte(283, e.fade));
  // An image's clip mode belongs here, ahead of 360; a wipeout's comes after 360, so its own
  // writer adds it.
  if (!wipeout && s.at_least(DxfVersion::AC1024)) DXF_TRY(w.write_bool(290, e.clip_mode != 0));
  if (e.reactor_handle || wipeout) DXF_TRY(w.write_handle(360, e.reactor_handle.value_or(0)));
  return {};
}

// A polygonal boundary is written closed, its first vertex repeated at the end, as the CAD
// program writes it; the drawing holds it open.
template <typename T>
WriteResult write_clip_boundary(DxfTextWriter& w, const T& e) {
  const auto& clip = e.clip_boundary;
  // The size test comes first, so front() and back() are never called on an empty boundary. An
  // open triangle A, B, C goes out as 4 vertices, A, B, C, A; one already held as A, B, C, A is
  // written unchanged.
  const bool close = e.clip_boundary_type == 2 && clip.size() > 2 && clip.front() != clip.back();
  DXF_TRY(w.write_i16(71, static_cast<std::int16_t>(e.clip_boundary_type)));
  DXF_TRY(w.write_i32(91, wrapping_i32(clip.size() + (close ? 1 : 0))));
  for (const Vector2& v : clip) {
    DXF_TRY(w.write_double(14, v.x));
    DXF_TRY(w.write_double(24, v.y));
  }
  if (close) {
    DXF_TRY(w.write_double(14, clip.front().x));
    DXF_TRY(w.write_double(24, clip.front().y));
  }
  return {};
}

}  // namespace

WriteResult write_mesh(DxfSectionWriter& s, const entities::Mesh& e, Handle owner) {
  DxfTextWriter& w = s.w;
  DXF_TRY(open_entity_record(s, "MESH", e.common, owner, "AcDbSubDMesh"));
  DXF_TRY(w.write_i16(71, static_cast<std::int16_t>(e.version)));
  DXF_TRY(w.write_i16(72, e.blend_crease ? 1 : 0));
  DXF_TRY(w.write_i32(91, e.subdivision_level));
  DXF_TRY(w.write_i32(92, wrapping_i32(e.vertices.size())));
  for (const Vector3& v : e.vertices) DXF_TRY(w.write_point3(10, v));
  // The face list's size counts each face's index count as an entry of its own.
  std::size_t face_list = 0;
  // A quad and a triangle give 5 + 4 = 9, the number of 90 groups the next loop writes.
  for (const auto& f : e.faces) face_list += f.vertex_indices.size() + 1;
  DXF_TRY(w.write_i32(93, wrapping_i32(face_list)));
  for (const auto& f : e.faces) {
    DXF_TRY(w.write_i32(90, wrapping_i32(f.vertex_indices.size())));
    for (const std::uint64_t i : f.vertex_indices) DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(i)));
  }
  // Unlike the face list's size, this counts edges and not entries: 3 edges write 3 here, then six
  // 90 groups.
  DXF_TRY(w.write_i32(94, wrapping_i32(e.edges.size())));
  for (const auto& edge : e.edges) {
    DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(edge.start)));
    DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(edge.end)));
  }
  // Creases match edges by position, so an edge without one still writes 0.0; skipping it would
  // shift the later values onto the wrong edges.
  DXF_TRY(w.write_i32(95, wrapping_i32(e.edges.size())));
  for (const auto& edge : e.edges) DXF_TRY(w.write_double(140, edge.crease.value_or(0.0)));
  // No overridden sub-entities.
  return w.write_i32(90, 0);
}

WriteResult write_raster_image(DxfSectionWriter& s, const entities::RasterImage& e, Handle owner) {
  DXF_TRY(open_entity_record(s, "IMAGE", e.common, owner, "AcDbRasterImage"));
  DXF_TRY(write_raster_frame(s, e));
  return write_clip_boundary(s.w, e);
}

WriteResult write_wipeout(DxfSectionWriter& s, const entities::Wipeout& e, Handle owner) {
  DXF_TRY(open_entity_record(s, "WIPEOUT", e.common, owner, "AcDbWipeout"));
  DXF_TRY(write_raster_frame(s, e));
  if (s.at_least(DxfVersion::AC1024)) DXF_TRY(s.w.write_bool(290, e.clip_mode != 0));
  return write_clip_boundary(s.w, e);
}

WriteResult write_underlay(DxfSectionWriter& s, const entities::Underlay& e, Handle owner) {
  DxfTextWriter& w = s.w;
  DXF_TRY(open_entity_record(s, e.type_name(), e.common, owner, "AcDbUnderlayReference"));
  DXF_TRY(w.write_handle(340, e.definition_handle));
  DXF_TRY(w.write_point3(10, e.insertion_point));
  DXF_TRY(w.write_double(41, e.scale.x));
  DXF_TRY(w.write_double(42, e.scale.y));
  DXF_TRY(w.write_double(43, e.scale.z));
  DXF_TRY(w.write_double(50, e.rotation * kRadToDeg));
  DXF_TRY(w.write_point3(210, e.normal));
  // Bit 16 of the stored flags gives way to the clip-inverted flag.
  const auto flags = static_cast<std::uint8_t>((e.flags & 0xEF) | (e.clip_inverted ? 0x10 : 0));
  DXF_TRY(w.write_byte(280, flags));
  DXF_TRY(w.write_byte(281, e.contrast));
  DXF_TRY(w.write_byte(282, e.fade));
  // No count precedes these vertices, and an empty boundary writes nothing.
  for (const Vector2& v : e.clip_boundary) DXF_TRY(w.write_point2(11, v));
  return {};
}

}  // namespace drevanto::io::dxf::writer
