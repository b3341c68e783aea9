#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "entities/entity.hpp"
#include "types/geometry.hpp"

namespace drevanto::entities {

struct ViewportStatusFlags {
  bool non_rectangular_clipping = false;  // 65536
  bool always_enabled = false;            // 32768
  bool perspective = false;               // 1
  bool front_clipping = false;            // 2
  bool back_clipping = false;             // 4
  bool ucs_follow = false;                // 8
  bool front_clip_not_at_eye = false;     // 16
  bool ucs_icon_visible = false;          // 32
  bool ucs_icon_at_origin = false;        // 64
  bool fast_zoom = false;                 // 128
  bool snap = false;                      // 256
  bool grid = false;                      // 512
  bool isometric_snap = false;            // 1024
  bool hide_plot = false;                 // 2048
  bool iso_pair_top = false;              // 4096
  bool iso_pair_right = false;            // 8192
  bool zoom_locked = false;               // 16384
  // The stored bits above these (0x20000 on), kept as they are.
  std::uint32_t other_bits = 0;

  // The group-90 value: the bits of the set members and the other bits.
  std::uint32_t bits() const;

  friend bool operator==(const ViewportStatusFlags&, const ViewportStatusFlags&) = default;
};

// Bits 0 to 16 into the members, the bits above into `other_bits`.
ViewportStatusFlags viewport_status_from_bits(std::uint32_t status);

// A paper-space view into model space.
struct Viewport final : EntityKind<Viewport, EntityType::Viewport> {
  EntityCommon common;
  std::vector<Handle> frozen_layers;
  std::string style_sheet;
  Vector3 center;
  double width = 297.0;
  double height = 210.0;
  Vector3 view_center;
  Vector3 snap_base;
  Vector3 snap_spacing{10.0, 10.0, 0.0};
  Vector3 grid_spacing{10.0, 10.0, 0.0};
  Vector3 view_direction = Vector3::unit_z();
  Vector3 view_target;
  double lens_length = 50.0;
  double front_clip = 0.0;
  double back_clip = 0.0;
  double view_height = 210.0;
  double snap_angle = 0.0;
  double twist_angle = 0.0;
  Handle clip_boundary_handle = 0;
  Vector3 ucs_origin;
  Vector3 ucs_x_axis{1.0, 0.0, 0.0};
  Vector3 ucs_y_axis{0.0, 1.0, 0.0};
  Handle named_ucs_handle = 0;
  Handle base_ucs_handle = 0;
  double elevation = 0.0;
  Handle background_handle = 0;
  Handle shade_plot_handle = 0;
  Handle visual_style_handle = 0;
  Handle sun_handle = 0;
  double brightness = 0.0;
  double contrast = 0.0;
  // The group-68 value as read.
  std::optional<std::int16_t> status_value;
  Color ambient_light_color = Color::by_block();
  // 0 until the writer numbers it.
  std::uint16_t id = 0;
  std::uint16_t circle_zoom_percent = 1000;
  std::uint16_t ucs_ortho_type = 0;
  std::uint16_t shade_plot_mode = 0;
  std::uint16_t major_grid_lines = 5;
  std::uint16_t default_lighting_type = 1;
  ViewportStatusFlags status = [] {
    ViewportStatusFlags f;
    f.always_enabled = true;
    return f;
  }();
  bool off = false;
  bool ucs_at_origin = false;
  bool ucs_per_viewport = false;
  bool ucs_icon_on = true;
  bool default_lighting = true;
  std::uint8_t render_mode = 0;

  // The group-68 value: the stored value, else -1 when off or the id when enabled, else 0.
  std::int16_t status_group_value() const;

  std::string_view type_name() const override { return "VIEWPORT"; }
};

}  // namespace drevanto::entities
