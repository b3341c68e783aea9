#pragma once
// The handles of the records an entity holds inside it (vertices, faces, attributes), which the
// DXF writes as records of their own: each is a handle in use like an entity's.
#include <type_traits>

#include "entities/entity.hpp"
#include "entities/insert.hpp"
#include "entities/polyface_mesh.hpp"
#include "entities/polygon_mesh.hpp"
#include "entities/polyline_2d.hpp"
#include "entities/polyline_3d.hpp"

namespace drevanto::entities {

// Calls f(handle) for the own handle of every vertex and face of the polyline kinds, 0 included.
// `E` is `const Entity` or `Entity`; with the latter f gets the handle to change.
template <typename E, typename F>
void for_each_vertex_handle(E& e, F&& f) {
  constexpr bool mutable_entity = !std::is_const_v<E>;
  using Poly2 = std::conditional_t<mutable_entity, Polyline2D, const Polyline2D>;
  using Poly3 = std::conditional_t<mutable_entity, Polyline3D, const Polyline3D>;
  using Pface = std::conditional_t<mutable_entity, PolyfaceMesh, const PolyfaceMesh>;
  using Pmesh = std::conditional_t<mutable_entity, PolygonMesh, const PolygonMesh>;
  switch (e.kind()) {
    case EntityType::Polyline2D:
      for (auto& v : static_cast<Poly2&>(e).vertices) f(v.handle);
      break;
    case EntityType::Polyline3D:
      for (auto& v : static_cast<Poly3&>(e).vertices) f(v.handle);
      break;
    case EntityType::PolyfaceMesh: {
      auto& m = static_cast<Pface&>(e);
      for (auto& v : m.vertices) f(v.common.handle);
      for (auto& face : m.faces) f(face.common.handle);
      break;
    }
    case EntityType::PolygonMesh:
      for (auto& v : static_cast<Pmesh&>(e).vertices) f(v.common.handle);
      break;
    default: break;
  }
}

// for_each_vertex_handle, and the handles of an insert's attributes; `E` as there.
template <typename E, typename F>
void for_each_sub_record_handle(E& e, F&& f) {
  using Ins = std::conditional_t<std::is_const_v<E>, const Insert, Insert>;
  if (e.kind() == EntityType::Insert)
    for (auto& a : static_cast<Ins&>(e).attributes) f(a.common.handle);
  for_each_vertex_handle(e, f);
}

}  // namespace drevanto::entities
