/*
 * Builds images, wipeouts, underlays and meshes from their records and appends each one to the
 * chunk's entities. The entry function picks an arm by type code; the arm reads a body, copies or
 * moves its values into a new entity, and hands over the common data last. Images and wipeouts
 * share one reader and one fill step, and the three underlay kinds differ only in the kind value
 * passed in.
 */
#include <memory>
#include <utility>

#include "entities/mesh.hpp"
#include "entities/raster_image.hpp"
#include "entities/underlay.hpp"
#include "entities/wipeout.hpp"
#include "io/dwg/dwg_document_builder/entity_arms.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/raster_bodies.hpp"

namespace drevanto::io::dwg {

namespace {

constexpr std::uint16_t kDgnUnderlay = 0xFFF2;
constexpr std::uint16_t kDwfUnderlay = 0xFFF3;
constexpr std::uint16_t kPdfUnderlay = 0xFFF4;
constexpr std::uint16_t kWipeout = 0xFFFC;
constexpr std::uint16_t kMesh = 0xFFFE;
constexpr std::uint16_t kImage = 0xFFFF;

// The fields IMAGE and WIPEOUT share; the two kinds have the same members under the same names.
template <typename T>
void fill_raster(T& e, RasterImageData& body) {
  e.class_version = body.class_version;
  e.insertion_point = body.insertion_point;
  e.u_vector = body.u_vector;
  e.v_vector = body.v_vector;
  e.size = body.image_size;
  // Only the low four bits are kept: 0x1F is stored as 0xF.
  e.display_flags = static_cast<std::uint16_t>(body.display_flags & 0xF);
  e.clipping_state = body.clipping ? 1 : 0;
  e.brightness = body.brightness;
  e.contrast = body.contrast;
  e.fade = body.fade;
  e.clip_mode = body.clip_mode ? 1 : 0;
  // Just two values can come out: 1 stays 1, and anything else, 0 included, becomes 2.
  e.clip_boundary_type = body.clip_boundary_type == 1 ? 1 : 2;
  // The vertices are moved, which is why body is taken by non-const reference; its clip list must
  // not be used afterwards.
  e.clip_boundary = std::move(body.clip_vertices);
  e.image_def_handle = handle_if_set(body.image_def_handle);
  e.reactor_handle = handle_if_set(body.image_def_reactor_handle);
}

void decode_image_arm(EntityArmInput& in) {
  RasterImageData body = read_raster_image(in.stream, in.ctx.reader->dwg_version());
  // The file path comes from the image definition in the post pass.
  auto e = std::make_shared<entities::RasterImage>(
      entities::RasterImage::make({}, body.insertion_point, body.image_size.x, body.image_size.y));
  // This also overwrites the insertion point and size that were given to make above.
  fill_raster(*e, body);
  e->common = std::move(in.common);
  push_shared_entity(in.chunk.entities, std::move(e));
}

void decode_wipeout_arm(EntityArmInput& in) {
  RasterImageData body = read_raster_image(in.stream, in.ctx.reader->dwg_version());
  auto e = std::make_shared<entities::Wipeout>();
  fill_raster(*e, body);
  e->common = std::move(in.common);
  push_shared_entity(in.chunk.entities, std::move(e));
}

void decode_underlay_arm(EntityArmInput& in, std::uint8_t kind) {
  UnderlayData body = read_underlay(in.stream);
  auto e = std::make_shared<entities::Underlay>(entities::Underlay::make(kind));
  e->normal = body.normal;
  e->insertion_point = body.insertion_point;
  e->scale = body.scale;
  e->rotation = body.rotation;
  e->flags = static_cast<std::uint8_t>(body.underlay_flags & 0x1F);
  // Bit 0x10 is held twice, in flags and as this bool, so the two must be changed together. A
  // stored 0x33 gives flags 0x13 and an inverted clip; 0x23 gives 0x03 and no inversion.
  e->clip_inverted = (body.underlay_flags & 0x10) != 0;
  e->contrast = body.contrast;
  e->fade = body.fade;
  // A zero handle leaves the member as make set it.
  if (body.definition_handle != 0) e->definition_handle = body.definition_handle;
  e->clip_boundary = std::move(body.clip_vertices);
  e->common = std::move(in.common);
  push_shared_entity(in.chunk.entities, std::move(e));
}

void decode_mesh_arm(EntityArmInput& in) {
  MeshBody body = read_mesh(in.stream);
  auto e = std::make_shared<entities::Mesh>();
  e->version = body.version;
  e->blend_crease = body.blend_crease;
  e->subdivision_level = body.subdivision_level;
  e->trailing_count = body.trailing_count;
  e->vertices = std::move(body.vertices);
  e->faces.reserve(body.faces.size());
  // The reader stored only faces whose indices lie within the vertex list.
  for (const auto& face : body.faces) {
    entities::MeshFace f;
    f.vertex_indices.assign(face.begin(), face.end());
    e->faces.push_back(std::move(f));
  }
  e->edges.reserve(body.edges.size());
  for (std::size_t i = 0; i < body.edges.size(); ++i) {
    entities::MeshEdge edge;
    // Edge indices are kept as stored: widened with their sign.
    edge.start = static_cast<std::uint64_t>(static_cast<std::int64_t>(body.edges[i].first));
    // A stored -1 thus becomes 0xFFFFFFFFFFFFFFFF, and casting back to a signed type recovers it.
    edge.end = static_cast<std::uint64_t>(static_cast<std::int64_t>(body.edges[i].second));
    // The crease list may be shorter than the edge list. With five edges and three creases, the
    // last two edges keep their default crease, as does any edge whose stored crease is 0.
    if (i < body.creases.size() && body.creases[i] != 0.0) edge.crease = body.creases[i];
    e->edges.push_back(edge);
  }
  e->common = std::move(in.common);
  push_shared_entity(in.chunk.entities, std::move(e));
}

}  // namespace

bool decode_raster_mesh_entity_arm(EntityArmInput& in) {
  // The own codes lie above 0x7FFF and are negative as signed 16-bit values, so the cast is needed
  // for the labels to match: -14 becomes 0xFFF2, and -1 becomes 0xFFFF.
  switch (static_cast<std::uint16_t>(in.type_code)) {
    case kDgnUnderlay:
      decode_underlay_arm(in, entities::kUnderlayDgn);
      return true;
    case kDwfUnderlay:
      decode_underlay_arm(in, entities::kUnderlayDwf);
      return true;
    case kPdfUnderlay:
      decode_underlay_arm(in, entities::kUnderlayPdf);
      return true;
    case kWipeout:
      decode_wipeout_arm(in);
      return true;
    case kMesh:
      decode_mesh_arm(in);
      return true;
    case kImage:
      decode_image_arm(in);
      return true;
    default:
      return false;
  }
}

}  // namespace drevanto::io::dwg
