#pragma once
#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

// DRAWINGVIEW.
struct ViewBorder final : EntityKind<ViewBorder, EntityType::ViewBorder> {
  EntityCommon common;
  // Minimum and maximum corner of the border box.
  Vector2 first_corner;
  Vector2 second_corner;
  Vector2 point;
  double first_value = 1.0;
  double second_value = 0.0;
  Handle view_rep_handle = 0;
  Handle viewport_handle = 0;
  std::uint16_t flags = 0;

  std::string_view type_name() const override { return "DRAWINGVIEW"; }
};

}  // namespace drevanto::entities
