/*
 * Describes a WIPEOUT entity as a plain data record whose members mostly start from the defaults
 * given here.
 */
#pragma once
#include <optional>
#include <vector>

#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

struct Wipeout final : EntityKind<Wipeout, EntityType::Wipeout> {
  EntityCommon common;
  std::optional<Handle> image_def_handle;
  std::optional<Handle> reactor_handle;
  // The two points are opposite corners of a one-by-one square centred on zero, the same extent as
  // the default size.
  std::vector<Vector2> clip_boundary = {{-0.5, -0.5}, {0.5, 0.5}};
  std::uint16_t clip_boundary_type = 1;
  Vector3 insertion_point;
  Vector3 u_vector{1.0, 0.0, 0.0};
  Vector3 v_vector{0.0, 1.0, 0.0};
  Vector2 size{1.0, 1.0};
  std::int32_t class_version = 0;
  std::uint16_t display_flags = 7;
  std::uint8_t clipping_state = 1;
  std::uint8_t brightness = 50;
  std::uint8_t contrast = 50;
  std::uint8_t fade = 0;
  // Group 290, release 2010 and later.
  std::uint8_t clip_mode = 0;

  std::string_view type_name() const override { return "WIPEOUT"; }
};

}  // namespace drevanto::entities
