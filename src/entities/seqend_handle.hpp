#pragma once
#include <optional>

#include "entities/entity.hpp"
#include "entities/insert.hpp"
#include "entities/polyface_mesh.hpp"
#include "entities/polygon_mesh.hpp"
#include "entities/polyline_2d.hpp"
#include "entities/polyline_3d.hpp"

namespace drevanto::entities {

// The field that keeps the handle of the source's SEQEND record, for the kinds written with one
// (inserts with attributes, the polyline kinds); null for every other kind.
inline const std::optional<Handle>* seqend_handle_field(const Entity& e) {
  switch (e.kind()) {
    case EntityType::Insert: return &static_cast<const Insert&>(e).seqend_handle;
    case EntityType::Polyline2D: return &static_cast<const Polyline2D&>(e).seqend_handle;
    case EntityType::Polyline3D: return &static_cast<const Polyline3D&>(e).seqend_handle;
    case EntityType::PolyfaceMesh: return &static_cast<const PolyfaceMesh&>(e).seqend_handle;
    case EntityType::PolygonMesh: return &static_cast<const PolygonMesh&>(e).seqend_handle;
    default: return nullptr;
  }
}

inline std::optional<Handle>* seqend_handle_field(Entity& e) {
  return const_cast<std::optional<Handle>*>(seqend_handle_field(static_cast<const Entity&>(e)));
}

// The SEQEND handle the entity keeps from its source, if its kind keeps one.
inline std::optional<Handle> kept_seqend_handle(const Entity& e) {
  const std::optional<Handle>* field = seqend_handle_field(e);
  return field ? *field : std::nullopt;
}

}  // namespace drevanto::entities
