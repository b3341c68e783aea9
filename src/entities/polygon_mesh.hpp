#pragma once
#include <optional>
#include <vector>

#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

// A vertex record of its own (handle, layer), not an entity of the document.
struct PolygonMeshVertex {
  EntityCommon common;
  Vector3 location;
  std::uint16_t flags = 0;
};

// An M x N vertex grid written as POLYLINE.
struct PolygonMesh final : EntityKind<PolygonMesh, EntityType::PolygonMesh> {
  static constexpr std::uint16_t kPolygonMeshFlag = 16;
  // Readers keep the source flags with bits 8 and 64 cleared.
  static constexpr std::uint16_t kSourceFlagMask = 0xB7;

  EntityCommon common;
  // The source's SEQEND record, kept so that a drawing written again keeps its handle.
  std::optional<Handle> seqend_handle;
  std::vector<PolygonMeshVertex> vertices;
  double elevation = 0.0;
  Vector3 normal = Vector3::unit_z();
  std::uint16_t smooth_type = 0;
  std::uint16_t flags = kPolygonMeshFlag;
  std::int16_t m_vertex_count = 0;
  std::int16_t n_vertex_count = 0;
  std::int16_t m_density = 0;
  std::int16_t n_density = 0;

  std::string_view type_name() const override { return "POLYLINE"; }
};

}  // namespace drevanto::entities
