// Render presets, global options, environments, render entries and view backgrounds: straight
// sequences of reads; only the render-settings head depends on the release.
#include <cstdint>

#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/class_object.hpp"

namespace drevanto::io::dwg {
namespace {

namespace f = fields;

}  // namespace

// Reads the head shared by the three render-settings readers below. `version_mode` selects how the
// stored class version is corrected: mode 0 takes one off after AC1024, mode 1 adds one for AC1027
// alone, and other combinations keep the number as stored. A stored 2 in an AC1027 file thus
// becomes 1 in mode 0 and 3 in mode 1.
objects::RenderSettingsCommon read_render_settings_common(DwgMergedReader& r, DxfVersion release, int version_mode,
                                                          bool read_has_predefined) {
  objects::RenderSettingsCommon c;
  const auto stored = static_cast<std::uint32_t>(f::bl(r));
  // The correction is done on unsigned values so that it wraps instead of overflowing: a stored 0
  // in mode 0 turns into 0xFFFFFFFF, which the cast below makes -1.
  std::uint32_t version = stored;
  if (version_mode == 0 && release > DxfVersion::AC1024) version = stored - 1u;
  if (version_mode == 1 && release == DxfVersion::AC1027) version = stored + 1u;
  c.class_version = static_cast<std::int32_t>(version);
  c.name = f::t(r);
  c.fog_enabled = f::b(r);
  c.fog_background_enabled = f::b(r);
  c.backfaces_enabled = f::b(r);
  c.environment_image_enabled = f::b(r);
  c.environment_image_file = f::t(r);
  c.description = f::t(r);
  c.display_index = f::ubl(r);
  // When the caller passes false the bit is not consumed and the member keeps its default. Passing
  // the wrong value would shift each field read after the head by one bit.
  if (read_has_predefined) c.has_predefined = f::b(r);
  return c;
}

// The head is the whole body here. The same release limit governs both the version correction and
// the extra flag, so up to AC1024 neither applies.
objects::RenderSettings read_render_settings(DwgMergedReader& r, DxfVersion release) {
  return {read_render_settings_common(r, release, 0, release > DxfVersion::AC1024)};
}

// Uses the version correction of the plain settings but passes false for the predefined flag in
// every release, so the fields of this class start right after the display index.
objects::MentalRayRenderSettings read_mental_ray_render_settings(DwgMergedReader& r, DxfVersion release) {
  objects::MentalRayRenderSettings m;
  m.common = read_render_settings_common(r, release, 0, false);
  // This second version number belongs to the derived part and is kept as stored; the correction
  // in the head does not touch it.
  m.mr_class_version = f::bl(r);
  m.min_samples = f::bl(r);
  m.max_samples = f::bl(r);
  m.sampling_filter_type = f::bs(r);
  m.filter_width = f::bd(r);
  m.filter_height = f::bd(r);
  m.contrast_red = f::bd(r);
  m.contrast_green = f::bd(r);
  m.contrast_blue = f::bd(r);
  m.contrast_alpha = f::bd(r);
  m.shadow_mode = f::bs(r);
  m.map_shadows = f::b(r);
  m.ray_tracing = f::b(r);
  m.trace_depth_reflection = f::bl(r);
  m.trace_depth_refraction = f::bl(r);
  m.trace_depth_max = f::bl(r);
  m.global_illumination = f::b(r);
  m.gi_sample_count = f::bl(r);
  // The flag does not decide whether the radius is stored: the double after it is read either way,
  // and skipping it when the flag is off would misplace the rest.
  m.gi_sample_radius_enabled = f::b(r);
  m.gi_sample_radius = f::bd(r);
  m.gi_photons_per_light = f::bl(r);
  m.photon_trace_depth_reflection = f::bl(r);
  m.photon_trace_depth_refraction = f::bl(r);
  m.photon_trace_depth_max = f::bl(r);
  m.final_gathering = f::b(r);
  m.fg_ray_count = f::bl(r);
  // Three flags come first and the two radii after them, so a radius cannot be read next to its
  // own flag. Both doubles are present whatever the flags say.
  m.fg_min_radius_enabled = f::b(r);
  m.fg_max_radius_enabled = f::b(r);
  m.fg_radius_in_pixels = f::b(r);
  m.fg_min_radius = f::bd(r);
  m.fg_max_radius = f::bd(r);
  m.light_luminance_scale = f::bd(r);
  m.diagnostics_mode = f::bs(r);
  m.diagnostics_grid_mode = f::bs(r);
  m.diagnostics_grid_float = f::bd(r);
  m.diagnostics_photon_mode = f::bs(r);
  m.diagnostics_bsp_mode = f::bs(r);
  m.export_mi_enabled = f::b(r);
  m.mi_file_name = f::t(r);
  m.tile_size = f::bl(r);
  m.tile_order = f::bs(r);
  m.memory_limit = f::bl(r);
  m.diagnostics_samples_mode = f::b(r);
  m.energy_multiplier = f::bd(r);
  return m;
}

// Mode 1 raises the version by one in AC1027 files only; here too the predefined flag is not part
// of the head.
objects::RapidRtRenderSettings read_rapidrt_render_settings(DwgMergedReader& r, DxfVersion release) {
  objects::RapidRtRenderSettings s;
  s.common = read_render_settings_common(r, release, 1, false);
  s.rapidrt_class_version = f::bl(r);
  s.render_target = f::bl(r);
  s.render_level = f::bl(r);
  s.render_time_limit = f::bl(r);
  s.lighting_model = f::bl(r);
  s.filter_type = f::bl(r);
  s.filter_width = f::bd(r);
  s.filter_height = f::bd(r);
  s.trailing_flag = f::b(r);
  return s;
}

// The save file name is read whether or not saving is enabled, as the flag only describes the
// setting.
objects::RenderGlobal read_render_global(DwgMergedReader& r) {
  objects::RenderGlobal g;
  g.class_version = f::bl(r);
  g.procedure = f::bl(r);
  g.destination = f::bl(r);
  g.save_enabled = f::b(r);
  g.save_file_name = f::t(r);
  g.image_width = f::bl(r);
  g.image_height = f::bl(r);
  g.predefined_presets_first = f::b(r);
  g.high_info_level = f::b(r);
  return g;
}

objects::RenderEnvironment read_render_environment(DwgMergedReader& r) {
  objects::RenderEnvironment e;
  e.class_version = f::bl(r);
  e.fog_enabled = f::b(r);
  e.fog_background_enabled = f::b(r);
  // The fog colour is three separate raw bytes, red first, not a packed colour value.
  e.fog_color_red = f::rc(r);
  e.fog_color_green = f::rc(r);
  e.fog_color_blue = f::rc(r);
  e.fog_density_near = f::bd(r);
  e.fog_density_far = f::bd(r);
  e.fog_distance_near = f::bd(r);
  e.fog_distance_far = f::bd(r);
  e.environment_image_enabled = f::b(r);
  e.environment_image_file = f::t(r);
  return e;
}

objects::RapidRtRenderEnvironment read_rapidrt_render_environment(DwgMergedReader& r) {
  objects::RapidRtRenderEnvironment e;
  e.class_version = f::bl(r);
  e.enabled = f::b(r);
  e.image_file_name = f::t(r);
  e.rotation = f::bd(r);
  e.display_image = f::b(r);
  e.secondary_background = f::h(r);
  return e;
}

objects::RenderEntry read_render_entry(DwgMergedReader& r) {
  objects::RenderEntry e;
  e.class_version = f::bl(r);
  e.image_file_name = f::t(r);
  e.preset_name = f::t(r);
  e.view_name = f::t(r);
  e.width = f::bl(r);
  e.height = f::bl(r);
  // The stamps have no stored count: the length of each array in the type sets how many shorts are
  // read, so resizing one changes where the render time is read from.
  for (auto& v : e.start_stamp) v = f::bs(r);
  for (auto& v : e.end_stamp) v = f::bs(r);
  e.render_time = f::bd(r);
  e.memory_amount = f::bl(r);
  e.material_count = f::bl(r);
  e.light_count = f::bl(r);
  e.triangle_count = f::bl(r);
  e.display_index = f::bl(r);
  return e;
}

// The three colours stay plain numbers as stored; no Color is built from them, and a caller has to
// interpret them.
objects::GradientBackground read_gradient_background(DwgMergedReader& r) {
  objects::GradientBackground g;
  g.class_version = f::bl(r);
  g.color_top = f::bl(r);
  g.color_middle = f::bl(r);
  g.color_bottom = f::bl(r);
  g.horizon = f::bd(r);
  g.height = f::bd(r);
  g.rotation = f::bd(r);
  return g;
}

objects::GroundPlaneBackground read_ground_plane_background(DwgMergedReader& r) {
  objects::GroundPlaneBackground g;
  g.class_version = f::bl(r);
  g.color_sky_zenith = f::bl(r);
  g.color_sky_horizon = f::bl(r);
  g.color_underground_horizon = f::bl(r);
  g.color_underground_azimuth = f::bl(r);
  g.color_near = f::bl(r);
  g.color_far = f::bl(r);
  return g;
}

objects::ImageBackground read_image_background(DwgMergedReader& r) {
  objects::ImageBackground b;
  b.class_version = f::bl(r);
  b.file_name = f::t(r);
  b.fit_to_screen = f::b(r);
  b.maintain_aspect_ratio = f::b(r);
  b.use_tiling = f::b(r);
  b.offset = f::bd2(r);
  b.scale = f::bd2(r);
  return b;
}

// Keeps just the handle of the sun; the light itself is not read or resolved here.
objects::SkylightBackground read_skylight_background(DwgMergedReader& r) {
  objects::SkylightBackground b;
  b.class_version = f::bl(r);
  b.sun = f::h(r);
  return b;
}

objects::SolidBackground read_solid_background(DwgMergedReader& r) {
  objects::SolidBackground b;
  b.class_version = f::bl(r);
  b.color = f::bl(r);
  return b;
}

}  // namespace drevanto::io::dwg
