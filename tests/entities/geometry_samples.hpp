#pragma once
// One populated record of every entity kind and the list of its geometric values, for the
// tests that move records around and compare them afterwards.
#include <memory>
#include <vector>

#include "entities/dimension.hpp"

namespace drevanto::entities::testing {

struct GeometryValue {
  double value = 0.0;
  bool angle = false;  // compared modulo a full turn
  const char* name = "";
};

// A record of `type` with non-trivial geometry (tilted normals where the kind has one).
std::shared_ptr<Entity> geometry_sample(EntityType type);

// A record of each dimension kind, its base consistent with its own points.
std::shared_ptr<Entity> dimension_sample(DimensionKind kind);

// Every point, vector, size and angle the geometric operations may change, in a fixed order.
std::vector<GeometryValue> geometry_values(const Entity& e);

}  // namespace drevanto::entities::testing
