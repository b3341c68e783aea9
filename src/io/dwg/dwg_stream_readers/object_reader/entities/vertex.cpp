/*
 * Reads polyline vertices in three forms: 2D with widths and bulge, a plain flagged point, and a
 * polyface face made of vertex indices.
 */
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

Vertex2dBody read_vertex2d(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  Vertex2dBody out;
  out.flags = rc(r);
  out.point = bd3(r);
  const double start_width = bd(r);
  // A negative start width stands for both widths at once.
  if (start_width < 0.0) {
    // A stored -0.5 gives 0.5 for both widths, and no end width follows; reading one would consume
    // the bulge.
    out.start_width = -start_width;
    out.end_width = -start_width;
  } else {
    out.start_width = start_width;
    out.end_width = bd(r);
  }
  out.bulge = bd(r);
  if (version >= DwgVersion::AC24) out.vertex_id = bl(r);
  out.tangent_direction = bd(r);
  return out;
}

// VERTEX_3D, VERTEX_MESH and VERTEX_PFACE.
Vertex3dBody read_vertex3d(DwgMergedReader& r) {
  using namespace fields;
  Vertex3dBody out;
  out.flags = rc(r);
  out.point = bd3(r);
  return out;
}

PfaceFaceBody read_pface_face(DwgMergedReader& r) {
  PfaceFaceBody out;
  // The size of the index array in the struct sets how many BS are read.
  for (std::int16_t& i : out.vertex_indices) i = fields::bs(r);
  return out;
}

}  // namespace drevanto::io::dwg
