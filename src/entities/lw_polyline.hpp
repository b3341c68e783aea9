#pragma once
#include <vector>

#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

struct LwVertex {
  // Object coordinates.
  Vector2 location;
  // Bulge of the segment that starts here; 0 is straight.
  double bulge = 0.0;
  double start_width = 0.0;
  double end_width = 0.0;
  std::int32_t id = 0;
};

struct LwPolyline final : EntityKind<LwPolyline, EntityType::LwPolyline> {
  EntityCommon common;
  std::vector<LwVertex> vertices;
  double constant_width = 0.0;
  double elevation = 0.0;
  double thickness = 0.0;
  Vector3 normal = Vector3::unit_z();
  bool closed = false;
  bool linetype_generation = false;

  std::string_view type_name() const override { return "LWPOLYLINE"; }
};

}  // namespace drevanto::entities
