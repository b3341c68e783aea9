/*
 * Holds the stored fields of render-related records as plain value types, with no methods beyond
 * equality. The three preset types embed the same common block by value, and two of them add
 * fields of their own, so code handling shared preset data can work on that block alone. Record
 * types carry their DXF class name as a compile-time constant, which takes no space in an instance
 * and plays no part in comparison. Numbers, flags and handles declared here start at zero or
 * false, and no range is enforced, so whatever fills a record decides which values are acceptable.
 */
#pragma once
// Render presets, global render options, environments, render-history entries and the view
// backgrounds. Background colours are the raw 32-bit stored values.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "types/geometry.hpp"
#include "types/handle.hpp"

namespace drevanto::objects {

// Embedded as a member rather than inherited, so a preset does not convert to this type: pass its
// common field. There is no DXF name here, since the enclosing preset supplies it.
struct RenderSettingsCommon {
  std::int32_t class_version = 0;  // stored with the release adjustment of the reader
  std::string name;
  bool fog_enabled = false;
  bool fog_background_enabled = false;
  bool backfaces_enabled = false;
  bool environment_image_enabled = false;
  std::string environment_image_file;
  std::string description;
  std::uint32_t display_index = 0;
  bool has_predefined = false;
  // Memberwise and exact: the version number and display index count too, so two presets with the
  // same name and flags still differ if either of those does. A field added later joins the
  // comparison without further edits.
  friend bool operator==(const RenderSettingsCommon&, const RenderSettingsCommon&) = default;
};

struct RenderSettings {
  static constexpr std::string_view kDxfName = "RENDERSETTINGS";
  RenderSettingsCommon common;
  friend bool operator==(const RenderSettings&, const RenderSettings&) = default;
};

struct MentalRayRenderSettings {
  static constexpr std::string_view kDxfName = "MENTALRAYRENDERSETTINGS";
  RenderSettingsCommon common;
  std::int32_t mr_class_version = 0;
  std::int32_t min_samples = 0;
  std::int32_t max_samples = 0;
  std::int16_t sampling_filter_type = 0;
  double filter_width = 0.0;
  double filter_height = 0.0;
  double contrast_red = 0.0;
  double contrast_green = 0.0;
  double contrast_blue = 0.0;
  double contrast_alpha = 0.0;
  std::int16_t shadow_mode = 0;
  bool map_shadows = false;
  bool ray_tracing = false;
  std::int32_t trace_depth_reflection = 0;
  std::int32_t trace_depth_refraction = 0;
  std::int32_t trace_depth_max = 0;
  bool global_illumination = false;
  std::int32_t gi_sample_count = 0;
  bool gi_sample_radius_enabled = false;
  double gi_sample_radius = 0.0;
  std::int32_t gi_photons_per_light = 0;
  std::int32_t photon_trace_depth_reflection = 0;
  std::int32_t photon_trace_depth_refraction = 0;
  std::int32_t photon_trace_depth_max = 0;
  bool final_gathering = false;
  std::int32_t fg_ray_count = 0;
  // The radii are held independently of these flags, so a radius can be non-zero while its flag is
  // false, and it still affects equality.
  bool fg_min_radius_enabled = false;
  bool fg_max_radius_enabled = false;
  bool fg_radius_in_pixels = false;
  double fg_min_radius = 0.0;
  double fg_max_radius = 0.0;
  double light_luminance_scale = 0.0;
  std::int16_t diagnostics_mode = 0;
  std::int16_t diagnostics_grid_mode = 0;
  double diagnostics_grid_float = 0.0;
  std::int16_t diagnostics_photon_mode = 0;
  std::int16_t diagnostics_bsp_mode = 0;
  bool export_mi_enabled = false;
  std::string mi_file_name;
  std::int32_t tile_size = 0;
  std::int16_t tile_order = 0;
  std::int32_t memory_limit = 0;
  bool diagnostics_samples_mode = false;
  double energy_multiplier = 0.0;
  // Doubles are compared with no tolerance: 0.1 + 0.2 and 0.3 count as different, and a NaN in any
  // field makes a record unequal even to itself.
  friend bool operator==(const MentalRayRenderSettings&, const MentalRayRenderSettings&) = default;
};

struct RapidRtRenderSettings {
  static constexpr std::string_view kDxfName = "RAPIDRTRENDERSETTINGS";
  RenderSettingsCommon common;
  std::int32_t rapidrt_class_version = 0;
  std::int32_t render_target = 0;
  std::int32_t render_level = 0;
  std::int32_t render_time_limit = 0;
  std::int32_t lighting_model = 0;
  std::int32_t filter_type = 0;
  double filter_width = 0.0;
  double filter_height = 0.0;
  bool trailing_flag = false;
  friend bool operator==(const RapidRtRenderSettings&, const RapidRtRenderSettings&) = default;
};

struct GradientBackground {
  static constexpr std::string_view kDxfName = "GRADIENT_BACKGROUND";
  std::int32_t class_version = 0;
  // Signed storage keeps the bits but changes how the number looks: 0xFF000000 is held as
  // -16777216. Convert to an unsigned type before shifting out bytes, since -16777216 >> 24 gives
  // -1 while the unsigned form gives 255.
  std::int32_t color_top = 0;
  std::int32_t color_middle = 0;
  std::int32_t color_bottom = 0;
  double horizon = 0.0;
  double height = 0.0;
  double rotation = 0.0;
  friend bool operator==(const GradientBackground&, const GradientBackground&) = default;
};

struct GroundPlaneBackground {
  static constexpr std::string_view kDxfName = "GROUND_PLANE_BACKGROUND";
  std::int32_t class_version = 0;
  std::int32_t color_sky_zenith = 0;
  std::int32_t color_sky_horizon = 0;
  std::int32_t color_underground_horizon = 0;
  std::int32_t color_underground_azimuth = 0;
  std::int32_t color_near = 0;
  std::int32_t color_far = 0;
  friend bool operator==(const GroundPlaneBackground&, const GroundPlaneBackground&) = default;
};

// Also the IBL_BACKGROUND class, which is stored alike.
struct RapidRtRenderEnvironment {
  // One name stands for both classes that share this layout, and no field records which of them an
  // instance came from, so that has to be tracked outside the struct when it matters.
  static constexpr std::string_view kDxfName = "RAPIDRTRENDERENVIRONMENT";
  std::int32_t class_version = 0;
  bool enabled = false;
  std::string image_file_name;
  double rotation = 0.0;
  bool display_image = false;
  // A reference by handle value, not ownership: equality compares the number and does not look at
  // the background it refers to.
  Handle secondary_background = 0;
  friend bool operator==(const RapidRtRenderEnvironment&, const RapidRtRenderEnvironment&) = default;
};

struct ImageBackground {
  static constexpr std::string_view kDxfName = "IMAGE_BACKGROUND";
  std::int32_t class_version = 0;
  std::string file_name;
  bool fit_to_screen = false;
  bool maintain_aspect_ratio = false;
  bool use_tiling = false;
  Vector2 offset;
  Vector2 scale;
  friend bool operator==(const ImageBackground&, const ImageBackground&) = default;
};

struct SkylightBackground {
  static constexpr std::string_view kDxfName = "SKYLIGHT_BACKGROUND";
  std::int32_t class_version = 0;
  Handle sun = 0;
  friend bool operator==(const SkylightBackground&, const SkylightBackground&) = default;
};

struct SolidBackground {
  static constexpr std::string_view kDxfName = "SOLID_BACKGROUND";
  std::int32_t class_version = 0;
  std::int32_t color = 0;
  friend bool operator==(const SolidBackground&, const SolidBackground&) = default;
};

struct RenderEntry {
  static constexpr std::string_view kDxfName = "RENDERENTRY";
  std::int32_t class_version = 0;
  std::string image_file_name;
  std::string preset_name;
  std::string view_name;
  std::int32_t width = 0;
  std::int32_t height = 0;
  // The empty braces zero all seven elements; without them a default-initialized entry would hold
  // indeterminate numbers here, and comparing two fresh entries would read them.
  std::array<std::int16_t, 7> start_stamp{};
  std::array<std::int16_t, 7> end_stamp{};
  double render_time = 0.0;
  std::int32_t memory_amount = 0;
  std::int32_t material_count = 0;
  std::int32_t light_count = 0;
  std::int32_t triangle_count = 0;
  std::int32_t display_index = 0;
  friend bool operator==(const RenderEntry&, const RenderEntry&) = default;
};

struct RenderEnvironment {
  static constexpr std::string_view kDxfName = "RENDERENVIRONMENT";
  std::int32_t class_version = 0;
  bool fog_enabled = false;
  bool fog_background_enabled = false;
  // Separate 8-bit channels, unlike the packed 32-bit colours of the backgrounds. Arithmetic
  // promotes them to int, so 200 + 100 gives 300 and wraps to 44 only when stored back.
  std::uint8_t fog_color_red = 0;
  std::uint8_t fog_color_green = 0;
  std::uint8_t fog_color_blue = 0;
  double fog_density_near = 0.0;
  double fog_density_far = 0.0;
  double fog_distance_near = 0.0;
  double fog_distance_far = 0.0;
  bool environment_image_enabled = false;
  std::string environment_image_file;
  friend bool operator==(const RenderEnvironment&, const RenderEnvironment&) = default;
};

struct RenderGlobal {
  static constexpr std::string_view kDxfName = "RENDERGLOBAL";
  std::int32_t class_version = 0;
  std::int32_t procedure = 0;
  std::int32_t destination = 0;
  bool save_enabled = false;
  std::string save_file_name;
  std::int32_t image_width = 0;
  std::int32_t image_height = 0;
  bool predefined_presets_first = false;
  bool high_info_level = false;
  friend bool operator==(const RenderGlobal&, const RenderGlobal&) = default;
};

}  // namespace drevanto::objects
