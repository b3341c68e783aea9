// Post pass: vertices, faces, attributes and SEQEND records join their owners, and entities and
// groups take the names of the objects they refer to.
#include <unordered_map>

#include "entities/all_entities.hpp"
#include "entities/seqend_handle.hpp"
#include "io/dwg/dwg_document_builder/build_state.hpp"
#include "io/dwg/dwg_document_builder/document_resolve.hpp"
#include "objects/all.hpp"
#include "parallel/pool.hpp"

namespace drevanto::io::dwg {

namespace {

using entities::EntityType;

// Fills the polyline's vertex data from its pending items; items of a kind the polyline does not
// take are discarded.
void attach_vertices(entities::Entity& e, std::vector<PendingVertex>& items) {
  switch (e.kind()) {
    case EntityType::Polyline2D: {
      auto& poly = static_cast<entities::Polyline2D&>(e);
      std::vector<entities::Vertex2D> vertices;
      vertices.reserve(items.size());
      for (const PendingVertex& item : items)
        if (const auto* v = std::get_if<PendingVertex2D>(&item)) {
          entities::Vertex2D out;
          out.location = v->vertex.point;
          out.start_width = v->vertex.start_width;
          out.end_width = v->vertex.end_width;
          out.bulge = v->vertex.bulge;
          out.tangent_direction = v->vertex.tangent_direction;
          out.id = v->vertex.vertex_id;
          out.flags = v->vertex.flags;
          out.handle = v->handle;
          vertices.push_back(out);
        }
      poly.vertices = std::move(vertices);
      break;
    }
    case EntityType::Polyline3D: {
      auto& poly = static_cast<entities::Polyline3D&>(e);
      std::vector<entities::Vertex3D> vertices;
      vertices.reserve(items.size());
      for (const PendingVertex& item : items)
        if (const auto* v = std::get_if<PendingVertex3D>(&item)) {
          entities::Vertex3D out;
          out.handle = v->handle;
          // The writer puts each 3D vertex on its own layer, so the vertex keeps that name; one
          // without a name takes the polyline's, as an empty layer name does not load.
          out.layer = v->common && !v->common->layer.empty() ? v->common->layer : poly.common.layer;
          out.location = v->vertex.point;
          out.flags = v->vertex.flags;
          if (v->common) out.reactors = v->common->reactors();
          vertices.push_back(std::move(out));
        }
      poly.vertices = std::move(vertices);
      break;
    }
    case EntityType::PolyfaceMesh: {
      auto& mesh = static_cast<entities::PolyfaceMesh&>(e);
      for (PendingVertex& item : items) {
        if (auto* v = std::get_if<PendingVertex3D>(&item)) {
          entities::PolyfaceVertex out;
          if (v->common) out.common = std::move(*v->common);
          out.location = v->vertex.point;
          out.flags = static_cast<std::uint16_t>(v->vertex.flags & ~0x4);
          mesh.vertices.push_back(std::move(out));
        } else if (auto* f = std::get_if<PendingFace>(&item)) {
          entities::PolyfaceFace out;
          if (f->common) out.common = std::move(*f->common);
          out.common.handle = f->handle;
          out.vertex_indices = f->face.vertex_indices;
          mesh.faces.push_back(std::move(out));
        }
      }
      break;
    }
    case EntityType::PolygonMesh: {
      auto& mesh = static_cast<entities::PolygonMesh&>(e);
      std::vector<entities::PolygonMeshVertex> vertices;
      vertices.reserve(items.size());
      for (const PendingVertex& item : items)
        if (const auto* v = std::get_if<PendingVertex3D>(&item)) {
          // A mesh vertex keeps only its handle and point; its own layer and the rest are dropped.
          entities::PolygonMeshVertex out;
          out.common.handle = v->handle;
          out.location = v->vertex.point;
          vertices.push_back(std::move(out));
        }
      mesh.vertices = std::move(vertices);
      break;
    }
    default: break;
  }
}

// The SEQEND record that closes the polyline's vertices, named by its owner link.
void attach_seqend(document::EntityPtr& slot, const EntityState& state) {
  const auto it = state.seqend_handles.find(slot->common().handle);
  if (it == state.seqend_handles.end()) return;
  if (entities::seqend_handle_field(*slot) == nullptr) return;
  *entities::seqend_handle_field(entities::make_writable(slot)) = it->second;
}

}  // namespace

void BuildRun::run_post_pass() {
  const auto start = std::chrono::steady_clock::now();
  progress(875);

  // Polylines with their vertices, after every committed entity, in record order.
  auto polylines = std::move(entity_state.pending_polylines);
  entity_state.pending_polylines.clear();
  for (auto& [handle, entity] : polylines) {
    if (!entity) continue;
    if (auto node = entity_state.pending_vertices.extract(handle))
      attach_vertices(entities::make_writable(entity), node.mapped());
    attach_seqend(entity, entity_state);
    committed_records = sat_add(committed_records, 1);
    if (visitor) {
      document::EntityPtr owned = entity.use_count() == 1 ? std::move(entity) : entity->clone();
      entity.reset();
      if (document::EntityPtr kept = visitor(doc, std::move(owned))) doc.add_entity_unlinked(std::move(kept));
    } else {
      doc.add_entity_unlinked(std::move(entity));
    }
  }

  // Names from objects: multiline styles, image paths; and the dimension-style table.
  std::unordered_map<Handle, std::string> mline_styles;
  std::unordered_map<Handle, std::string> image_paths;
  for (const auto& [h, box] : doc.objects) {
    if (const auto* style = box.as<objects::MLineStyle>()) mline_styles[h] = style->name;
    if (const auto* def = box.as<objects::ImageDefinition>(); def != nullptr && !def->file_path.empty())
      image_paths[h] = def->file_path;
  }
  std::unordered_map<Handle, std::string> dim_styles;
  for (const auto& [key, style] : doc.dim_styles) dim_styles.emplace(style.handle, style.name);
  auto find_name = [](const std::unordered_map<Handle, std::string>& names,
                      const std::optional<Handle>& h) -> const std::string* {
    if (!h) return nullptr;
    const auto it = names.find(*h);
    return it == names.end() ? nullptr : &it->second;
  };

  // One walk over the entities for what they take from elsewhere (a walk of a large drawing
  // waits on memory for every record): inserts their attributes and SEQEND, multilines and
  // tolerances their style names, images their file paths. Each kind takes only from the pending
  // lists and the name maps, which nothing here changes.
  auto& attributes = attribute_state.pending_attributes;
  const bool with_attributes = !attributes.empty();
  const bool with_styles = !mline_styles.empty() || !dim_styles.empty();
  const bool with_images = !image_paths.empty();
  // From release 2010 a leader's record holds no annotation box; the CAD program writes the box
  // of its text annotation, the MTEXT's extents.
  const bool with_leaders = builder.reader_.dxf_version() >= DxfVersion::AC1024;
  if (with_attributes || with_styles || with_images || with_leaders) {
    // The entities of those kinds are found in pieces on the pool, then completed here in list
    // order (the pending lists are taken from as they go).
    const auto wanted = [&](EntityType kind) {
      switch (kind) {
        case EntityType::Insert: return with_attributes;
        case EntityType::MLine:
        case EntityType::Tolerance: return with_styles;
        case EntityType::RasterImage: return with_images;
        case EntityType::Leader: return with_leaders;
        default: return false;
      }
    };
    constexpr std::size_t kPiece = 8192;
    const std::vector<std::size_t> candidates = parallel::gather_in_pieces<std::size_t>(
        doc.entities.size(), kPiece, [&](std::size_t first, std::size_t last, auto& out) {
          for (std::size_t i = first; i < last; ++i)
            if (doc.entities[i] && wanted(doc.entities[i]->kind())) out.push_back(i);
        });
    for (const std::size_t i : candidates) {
      document::EntityPtr& slot = doc.entities[i];
      switch (slot->kind()) {
        case EntityType::Insert: {
          if (!with_attributes) break;
          const Handle h = slot->common().handle;
          auto list = attributes.extract(h);
          const auto seqend = entity_state.seqend_handles.find(h);
          if (!list && seqend == entity_state.seqend_handles.end()) break;
          auto& insert = static_cast<entities::Insert&>(entities::make_writable(slot));
          if (list) insert.attributes = std::move(list.mapped());
          if (seqend != entity_state.seqend_handles.end()) insert.seqend_handle = seqend->second;
          break;
        }
        case EntityType::MLine:
          if (!with_styles) break;
          if (const std::string* name = find_name(mline_styles, static_cast<const entities::MLine&>(*slot).style_handle))
            static_cast<entities::MLine&>(entities::make_writable(slot)).style_name = *name;
          break;
        case EntityType::Tolerance:
          if (!with_styles) break;
          if (const std::string* name =
                  find_name(dim_styles, static_cast<const entities::Tolerance&>(*slot).dimension_style_handle))
            static_cast<entities::Tolerance&>(entities::make_writable(slot)).dimension_style_name = *name;
          break;
        case EntityType::RasterImage: {
          if (!with_images) break;
          const auto& image = static_cast<const entities::RasterImage&>(*slot);
          if (!image.file_path.empty()) break;
          if (const std::string* path = find_name(image_paths, image.image_def_handle))
            static_cast<entities::RasterImage&>(entities::make_writable(slot)).file_path = *path;
          break;
        }
        case EntityType::Leader: {
          const auto& leader = static_cast<const entities::Leader&>(*slot);
          if (leader.annotation_type != 0 || leader.annotation_handle == 0) break;
          const auto* text = doc.get_entity(leader.annotation_handle);
          if (text == nullptr || text->kind() != EntityType::MText) break;
          const auto& mtext = static_cast<const entities::MText&>(*text);
          auto& out = static_cast<entities::Leader&>(entities::make_writable(slot));
          out.text_height = mtext.vertical_height;
          out.text_width = mtext.horizontal_width;
          break;
        }
        default: break;
      }
    }
  }

  // Group names from the dictionary entries that list the groups.
  std::unordered_map<Handle, std::string> group_names;
  for (const auto& [h, box] : doc.objects)
    if (const auto* d = box.as<objects::Dictionary>())
      for (const auto& entry : d->entries)
        if (doc.get_object_as<objects::Group>(entry.handle) != nullptr) group_names[entry.handle] = entry.name;
  for (auto& [h, name] : group_names)
    if (auto* group = doc.get_object_as_mut<objects::Group>(h)) group->name = std::move(name);


  perf_line([&] {
    return "[perf] dwg-build post=" + millis_text(std::chrono::steady_clock::now() - start) + "ms";
  });
}

}  // namespace drevanto::io::dwg
