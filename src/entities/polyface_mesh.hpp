#pragma once
#include <array>
#include <optional>
#include <vector>

#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

struct PolyfaceVertex {
  EntityCommon common;
  Vector3 location;
  std::uint16_t flags = 0;
};

struct PolyfaceFace {
  EntityCommon common;
  // Absent unless the face record gives a colour of its own.
  std::optional<Color> color;
  std::uint16_t flags = 0;
  // 1-based, signs kept; the fourth is 0 for a triangle.
  std::array<std::int16_t, 4> vertex_indices{};

  bool is_triangle() const { return vertex_indices[3] == 0; }
};

// A vertex list plus faces indexing it, written as POLYLINE.
struct PolyfaceMesh final : EntityKind<PolyfaceMesh, EntityType::PolyfaceMesh> {
  static constexpr std::uint16_t kPolyfaceFlag = 64;

  EntityCommon common;
  std::optional<Handle> seqend_handle;
  std::vector<PolyfaceVertex> vertices;
  std::vector<PolyfaceFace> faces;
  double elevation = 0.0;
  Vector3 normal = Vector3::unit_z();
  std::uint16_t flags = kPolyfaceFlag;

  std::string_view type_name() const override { return "POLYLINE"; }
};

}  // namespace drevanto::entities
