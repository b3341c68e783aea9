/*
 * Holds the placement, clipping and display settings of an image, with defaults that `make` relies
 * on for whatever its arguments do not cover.
 */
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

struct RasterImage final : EntityKind<RasterImage, EntityType::RasterImage> {
  EntityCommon common;
  // `make` leaves both handles empty, so a caller that needs them sets them afterwards.
  std::optional<Handle> image_def_handle;
  std::optional<Handle> reactor_handle;
  // Pixel coordinates.
  std::vector<Vector2> clip_boundary;
  std::uint16_t clip_boundary_type = 1;
  std::uint8_t clip_mode = 0;
  std::string file_path;
  Vector3 insertion_point;
  Vector3 u_vector{1.0, 0.0, 0.0};
  Vector3 v_vector{0.0, 1.0, 0.0};
  // Pixels.
  Vector2 size;
  std::int32_t class_version = 0;
  std::uint16_t display_flags = 5;
  std::uint8_t clipping_state = 0;
  std::uint8_t brightness = 50;
  std::uint8_t contrast = 50;
  std::uint8_t fade = 0;

  // The clip boundary covers the whole image: (-0.5, -0.5) to (width - 0.5, height - 0.5).
  static RasterImage make(std::string file_path, const Vector3& insertion_point, double width, double height) {
    RasterImage r;
    r.file_path = std::move(file_path);
    r.insertion_point = insertion_point;
    r.size = {width, height};
    // Two opposite corners are enough for a rectangle, and the boundary type stays at its default
    // of 1. The half-pixel shift puts the edges around pixel centres: 640 x 480 gives (-0.5, -0.5)
    // to (639.5, 479.5).
    r.clip_boundary = {{-0.5, -0.5}, {width - 0.5, height - 0.5}};
    return r;
  }

  std::string_view type_name() const override { return "IMAGE"; }
};

}  // namespace drevanto::entities
