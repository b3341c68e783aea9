/*
 * Holds a shape reference with its placement, naming the shape by both text and number; nothing
 * here keeps the two in step.
 */
#pragma once
#include <optional>
#include <string>

#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

struct Shape final : EntityKind<Shape, EntityType::Shape> {
  EntityCommon common;
  std::optional<Handle> style_handle;
  std::string name;
  // Object coordinates.
  Vector3 insertion_point;
  double size = 1.0;
  double rotation = 0.0;
  double relative_x_scale = 1.0;
  double oblique_angle = 0.0;
  // With this default, object coordinates equal world coordinates.
  Vector3 normal = Vector3::unit_z();
  double thickness = 0.0;
  std::int32_t shape_number = 0;

  std::string_view type_name() const override { return "SHAPE"; }
};

}  // namespace drevanto::entities
