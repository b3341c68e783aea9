/*
 * Holds a mesh as a vertex list plus separate face and edge lists that refer to vertices by index.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

struct MeshFace {
  // Variable length, so faces of different vertex counts can share one mesh.
  std::vector<std::uint64_t> vertex_indices;
};

struct MeshEdge {
  // Empty means no crease value, which stays distinct from a crease of 0.0.
  std::optional<double> crease;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

// Subdivision mesh (MESH).
struct Mesh final : EntityKind<Mesh, EntityType::Mesh> {
  EntityCommon common;
  std::vector<Vector3> vertices;
  std::vector<MeshFace> faces;
  std::vector<MeshEdge> edges;
  std::int32_t subdivision_level = 0;
  // The DWG record's last count, kept as read.
  std::int32_t trailing_count = 0;
  std::uint16_t version = 2;
  bool blend_crease = true;

  std::string_view type_name() const override { return "MESH"; }
};

}  // namespace drevanto::entities
