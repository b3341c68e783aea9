/*
 * Decodes vertex, face and polyline records into pending pieces instead of finished drawing
 * entities. Vertices and faces are filed under the handle of their owner, so those of one polyline
 * collect in decoding order, whichever record comes first. Polylines and meshes go into a separate
 * list together with their own handle, which is the key that the vertex lists use.
 */
#include <memory>
#include <utility>

#include "entities/polyface_mesh.hpp"
#include "entities/polygon_mesh.hpp"
#include "entities/polyline.hpp"
#include "entities/polyline_2d.hpp"
#include "entities/polyline_3d.hpp"
#include "io/dwg/dwg_document_builder/entity_arms.hpp"

namespace drevanto::io::dwg {

namespace {

void set_aside_vertex(EntityArmInput& in, PendingVertex vertex) {
  in.chunk.entity_state.pending_vertices[in.common.owner].push_back(std::move(vertex));
}

template <typename T>
void set_aside_polyline(EntityArmInput& in, T entity) {
  in.chunk.entity_state.pending_polylines.emplace_back(in.handle, std::make_shared<T>(std::move(entity)));
}

}  // namespace

bool decode_polyline_entity_arm(EntityArmInput& in) {
  const DwgVersion family = in.ctx.reader->dwg_version();
  switch (in.type_code) {
    case 10: {
      const Vertex2dBody v = read_vertex2d(in.stream, family);
      // A 2D vertex keeps only its handle and body, so in.common stays with the input; the 3D and
      // face cases take it over.
      set_aside_vertex(in, PendingVertex2D{in.handle, v});
      return true;
    }
    case 11:
    case 12:
    case 13: {
      const Vertex3dBody v = read_vertex3d(in.stream);
      // Copied out first, because the next statement moves in.common into the pending vertex.
      const Handle owner = in.common.owner;
      in.chunk.entity_state.pending_vertices[owner].push_back(PendingVertex3D{std::make_unique<entities::EntityCommon>(std::move(in.common)), in.handle, v});
      return true;
    }
    case 14: {
      const PfaceFaceBody f = read_pface_face(in.stream);
      const Handle owner = in.common.owner;
      in.chunk.entity_state.pending_vertices[owner].push_back(PendingFace{std::make_unique<entities::EntityCommon>(std::move(in.common)), in.handle, f});
      return true;
    }
    case 15: {
      const Polyline2dBody b = read_polyline2d(in.stream, family);
      entities::Polyline2D p;
      p.common = std::move(in.common);
      p.flags = static_cast<std::uint16_t>(b.flags);
      p.smooth_type = entities::normalize_smooth_type(b.curve_type);
      p.start_width = b.start_width;
      p.end_width = b.end_width;
      p.thickness = b.thickness;
      p.elevation = b.elevation;
      p.normal = b.normal;
      set_aside_polyline(in, std::move(p));
      return true;
    }
    case 16: {
      const Polyline3dBody b = read_polyline3d(in.stream, family);
      entities::Polyline3D p;
      p.common = std::move(in.common);
      // The curve flag picks the smooth type: 1 gives 5, 2 gives 6 and other values give 0.
      p.smooth_type = b.curve_flags == 1 ? 5 : b.curve_flags == 2 ? 6 : 0;
      p.spline_fit = b.curve_flags != 0;
      // Only the lowest bit decides: 5 means closed, 4 means open.
      p.closed = (b.closed_flags & 1) != 0;
      set_aside_polyline(in, std::move(p));
      return true;
    }
    case 29: {
      (void)read_polyface_mesh(in.stream, family);
      entities::PolyfaceMesh p;
      p.common = std::move(in.common);
      set_aside_polyline(in, std::move(p));
      return true;
    }
    case 30: {
      const PolygonMeshBody b = read_polygon_mesh(in.stream, family);
      entities::PolygonMesh p;
      p.common = std::move(in.common);
      // Bits outside the mask are dropped, so they never reach the entity.
      p.flags = static_cast<std::uint16_t>(b.flags) & entities::PolygonMesh::kSourceFlagMask;
      p.smooth_type = entities::normalize_smooth_type(b.curve_type);
      p.m_vertex_count = b.m_vertex_count;
      p.n_vertex_count = b.n_vertex_count;
      p.m_density = b.m_density;
      p.n_density = b.n_density;
      set_aside_polyline(in, std::move(p));
      return true;
    }
    // At this point nothing has been read from the stream or moved out of the input, so the caller
    // can still offer the record to another arm.
    default: return false;
  }
}

}  // namespace drevanto::io::dwg
