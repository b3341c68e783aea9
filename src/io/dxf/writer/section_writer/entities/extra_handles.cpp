#include "io/dxf/writer/section_writer/entities/extra_handles.hpp"

#include <algorithm>

#include "document/cad_document.hpp"
#include "entities/all_entities.hpp"
#include "io/dxf/writer/section_writer/entities/polyline_entities.hpp"

namespace drevanto::io::dxf::writer {
namespace {

template <class List>
std::size_t count_without_handle(const List& items) {
  return static_cast<std::size_t>(
      std::ranges::count_if(items, [](const auto& item) { return item.common.handle == 0; }));
}

// An insert's or a polyline kind's SEQEND takes an invented handle unless it keeps one.
std::size_t seqend_invented(const entities::Entity& e, DxfVersion target) {
  return kept_seqend_handle(e, target) != 0 ? 0 : 1;
}

}  // namespace

std::size_t entity_extra_handles(const entities::Entity& e, DxfVersion target) {
  using entities::EntityType;
  switch (e.kind()) {
    case EntityType::Polyline:
      return static_cast<const entities::Polyline&>(e).vertices.size() + 1;
    case EntityType::Polyline2D: {
      const auto& p = static_cast<const entities::Polyline2D&>(e);
      if (polyline2d_as_lw(p, target)) return 0;
      return static_cast<std::size_t>(std::ranges::count_if(p.vertices, [](const auto& v) { return v.handle == 0; })) +
             seqend_invented(e, target);
    }
    case EntityType::Polyline3D: {
      const auto& p = static_cast<const entities::Polyline3D&>(e);
      return static_cast<std::size_t>(std::ranges::count_if(p.vertices, [](const auto& v) { return v.handle == 0; })) +
             seqend_invented(e, target);
    }
    case EntityType::Insert: {
      const auto& i = static_cast<const entities::Insert&>(e);
      if (i.attributes.empty()) return 0;
      return count_without_handle(i.attributes) + seqend_invented(e, target);
    }
    case EntityType::PolyfaceMesh: {
      const auto& m = static_cast<const entities::PolyfaceMesh&>(e);
      return count_without_handle(m.vertices) + count_without_handle(m.faces) + seqend_invented(e, target);
    }
    case EntityType::PolygonMesh:
      return count_without_handle(static_cast<const entities::PolygonMesh&>(e).vertices) + seqend_invented(e, target);
    default:
      return 0;
  }
}

std::size_t count_entity_extra_handles(const document::CadDocument& doc, DxfVersion target) {
  std::size_t n = 0;
  for (const auto& slot : doc.entities)
    if (slot) n += entity_extra_handles(*slot, target);
  return n;
}

}  // namespace drevanto::io::dxf::writer
