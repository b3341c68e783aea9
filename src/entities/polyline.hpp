#pragma once
#include <vector>

#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

struct PolylineVertex {
  Vector3 location;
};

// The plain polyline: positions only, written as a 3D POLYLINE.
struct Polyline final : EntityKind<Polyline, EntityType::Polyline> {
  EntityCommon common;
  std::vector<PolylineVertex> vertices;
  bool closed = false;

  std::string_view type_name() const override { return "POLYLINE"; }
};

// Smooth-surface types kept: 5, 6 and 8; every other source value gives 0.
constexpr std::uint8_t normalize_smooth_type(std::int32_t value) {
  return (value == 5 || value == 6 || value == 8) ? static_cast<std::uint8_t>(value) : 0;
}

}  // namespace drevanto::entities
