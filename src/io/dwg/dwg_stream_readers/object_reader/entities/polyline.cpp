/*
 * Decodes the bodies of 2D and 3D polylines, polygon meshes and polyface meshes from the merged
 * reader. Each function takes its fields strictly in stream order, so moving one assignment would
 * shift the values after it. The owned-object count closes all four bodies and depends on the
 * version. No function here tests the reader's error state, so that is left to the caller.
 */
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

namespace {
// Before AC18 this takes no bits and gives 0, which there means "not stored", not "no vertices".
std::int32_t owned_count(DwgMergedReader& r, DwgVersion version) {
  return version >= DwgVersion::AC18 ? fields::bl(r) : 0;
}
}  // namespace

// The vertex and SEQEND handles after the common handles are left to the caller.
Polyline2dBody read_polyline2d(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  Polyline2dBody out;
  out.flags = bs(r);
  out.curve_type = bs(r);
  out.start_width = bd(r);
  out.end_width = bd(r);
  out.thickness = bt(r);
  out.elevation = bd(r);
  out.normal = be(r);
  out.owned_object_count = owned_count(r, version);
  return out;
}

Polyline3dBody read_polyline3d(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  Polyline3dBody out;
  out.curve_flags = rc(r);
  out.closed_flags = rc(r);
  out.owned_object_count = owned_count(r, version);
  return out;
}

PolygonMeshBody read_polygon_mesh(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  PolygonMeshBody out;
  out.flags = bs(r);
  out.curve_type = bs(r);
  out.m_vertex_count = bs(r);
  out.n_vertex_count = bs(r);
  out.m_density = bs(r);
  out.n_density = bs(r);
  out.owned_object_count = owned_count(r, version);
  return out;
}

PolyfaceMeshBody read_polyface_mesh(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  PolyfaceMeshBody out;
  out.vertex_count = bs(r);
  out.face_count = bs(r);
  out.owned_object_count = owned_count(r, version);
  return out;
}

}  // namespace drevanto::io::dwg
