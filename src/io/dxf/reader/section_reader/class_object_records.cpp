/*
 * Reads class-defined DXF objects into typed payloads. One pass over the record picks out handle,
 * owner, reactors and extension dictionary and files the other values in queues by subclass marker
 * and group code. A table lookup on the record name then selects the payload reader, which takes
 * its values from those queues. Taking removes a value, so takes under the same marker and code
 * must follow the order in the file, while takes under different codes do not affect each other.
 * The two object readers at the end join the frame with the payload; the one for records also
 * reports to the document and can keep a failed data table as raw pairs.
 */
#include "io/dxf/reader/section_reader/class_object_records.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "compound_file/compound_file.hpp"
#include "io/dxf/reader/reader_messages.hpp"
#include "objects/associative.hpp"

namespace drevanto::io::dxf::reader {
namespace {

namespace o = objects;
using Q = SubclassValueQueues;

// --- sun, sun study, light list ----------------------------------------------------------------

o::Sun read_sun_kind(Q& q) {
  constexpr std::string_view m = "AcDbSun";
  o::Sun v;
  v.class_version = q.take_i32(m, 90);
  v.is_on = q.take_bool(m, 290);
  v.color = Color::from_index(q.take_i16(m, 63));
  // A true colour replaces the index colour when one is there. The mask keeps the low 24 bits, so
  // 0x01FF8000 becomes 0xFF8000.
  if (q.has_value(m, 421)) v.color = Color::from_true_color_value(static_cast<std::uint32_t>(q.take_i32(m, 421)) & 0xFFFFFFu);
  v.intensity = q.take_f64(m, 40);
  v.has_shadow = q.take_bool(m, 291);
  v.julian_day = q.take_i32(m, 91);
  v.time = q.take_i32(m, 92);
  v.daylight_saving = q.take_bool(m, 292);
  v.shadow_type = static_cast<std::uint32_t>(q.take_i32(m, 70));
  v.shadow_map_size = static_cast<std::uint16_t>(q.take_i16(m, 71));
  // Only the low 8 bits are kept: 300 becomes 44.
  v.shadow_softness = static_cast<std::uint8_t>(q.take_i16(m, 280));
  return v;
}

// Codes 90, 91 and 290 are each used for more than one purpose here. The 90s give the version and
// then the dates, the 91s the number of dates and then the number of hours, and the 290s the
// subset flag and then the hours.
o::SunStudy read_sun_study_kind(Q& q) {
  constexpr std::string_view m = "AcDbSunStudy";
  o::SunStudy v;
  v.class_version = q.take_i32(m, 90);
  v.setup_name = q.take_value(m, 1);
  v.description = q.take_value(m, 2);
  v.output_type = static_cast<std::uint32_t>(q.take_i32(m, 70));
  // The subset flag is taken only for output type 0. It shares code 290 with the hours, so taking
  // it for another type would use up the first hour and shift the others by one.
  if (v.output_type == 0) {
    v.use_subset = q.take_bool(m, 290);
    v.sheet_set_name = q.take_value(m, 3);
    v.sheet_subset_name = q.take_value(m, 4);
  }
  v.select_dates_from_calendar = q.take_bool(m, 291);
  const std::size_t dates = q.list_length(q.take_i32(m, 91), o::SunStudy::kMaxListItems);
  v.dates.reserve(dates);
  for (std::size_t i = 0; i < dates; ++i) {
    o::SunStudyDate d;
    // Each date uses two values of code 90, day before milliseconds. Two dates therefore take the
    // four values that follow the version.
    d.julian_day = q.take_i32(m, 90);
    d.milliseconds = q.take_i32(m, 90);
    v.dates.push_back(d);
  }
  v.select_range_of_dates = q.take_bool(m, 292);
  v.start_time = q.take_i32(m, 93);
  v.end_time = q.take_i32(m, 94);
  v.interval = q.take_i32(m, 95);
  // This is the second 91; the first gave the number of dates and has to be gone by now.
  const std::size_t hours = q.list_length(q.take_i32(m, 91), o::SunStudy::kMaxListItems);
  v.hours.reserve(hours);
  for (std::size_t i = 0; i < hours; ++i) v.hours.push_back(q.take_bool(m, 290));
  v.shade_plot_type = static_cast<std::uint32_t>(q.take_i32(m, 74));
  v.views_per_page = static_cast<std::uint32_t>(q.take_i32(m, 75));
  v.rows = static_cast<std::uint32_t>(q.take_i32(m, 76));
  v.columns = static_cast<std::uint32_t>(q.take_i32(m, 77));
  v.spacing = q.take_f64(m, 40);
  v.lock_viewports = q.take_bool(m, 293);
  v.label_viewports = q.take_bool(m, 294);
  v.page_setup_wizard = q.take_handle(m, 340);
  v.view = q.take_handle(m, 341);
  v.visual_style = q.take_handle(m, 342);
  v.text_style = q.take_handle(m, 343);
  return v;
}

o::LightList read_light_list_kind(Q& q) {
  constexpr std::string_view m = "AcDbLightList";
  o::LightList v;
  v.class_version = q.take_i32(m, 90);
  // The second 90 is the number of lights; the first was the version.
  const std::size_t n = q.list_length(q.take_i32(m, 90));
  v.lights.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    o::LightListEntry e;
    // The record's own handle also has code 5, but the frame has already taken it, so the queue
    // starts with the first light.
    e.light = parse_handle(q.take_value(m, 5));
    e.name = q.take_value(m, 1);
    v.lights.push_back(std::move(e));
  }
  return v;
}

// --- render settings, environments, backgrounds ------------------------------------------------

constexpr std::uint8_t kReleaseAC1027 = 8;

// `kind`: 0 render settings, 1 mental ray, 2 RapidRT.
o::RenderSettingsCommon read_render_settings_common(Q& q, int kind, std::uint8_t release) {
  // The four 290 flags share one queue, and so do the name, the image file and the description
  // under code 1. Their order here is what assigns them, so a new field has to go in at its place
  // in the file.
  constexpr std::string_view m = "AcDbRenderSettings";
  o::RenderSettingsCommon c;
  std::int32_t version = q.take_i32(m, 90);
  // The stored version is shifted by one depending on kind and release. RapidRT adds 1 at release
  // 8 only; the other kinds subtract 1 above release 7, so a stored 2 becomes 1 at release 8 and
  // stays 2 at release 7.
  if (kind == 2) {
    if (release == kReleaseAC1027) version = static_cast<std::int32_t>(static_cast<std::uint32_t>(version) + 1u);
  } else if (release > 7) {
    // The arithmetic runs on unsigned values, so a version at the edge of the 32-bit range wraps
    // instead of overflowing a signed integer.
    version = static_cast<std::int32_t>(static_cast<std::uint32_t>(version) - 1u);
  }
  c.class_version = version;
  c.name = q.take_value(m, 1);
  c.fog_enabled = q.take_bool(m, 290);
  c.fog_background_enabled = q.take_bool(m, 290);
  c.backfaces_enabled = q.take_bool(m, 290);
  c.environment_image_enabled = q.take_bool(m, 290);
  c.environment_image_file = q.take_value(m, 1);
  c.description = q.take_value(m, 1);
  c.display_index = static_cast<std::uint32_t>(q.take_i32(m, 90));
  // A fifth 290 is taken only for plain render settings above release 7. It comes after the four
  // flags above, because they all draw from the same queue.
  if (kind == 0 && release > 7) c.has_predefined = q.take_bool(m, 290);
  return c;
}

// The common part stands under its own marker, so its takes leave the queues of this one alone.
// From there on nearly forty fields share just five codes, and only the order of the lines tells
// them apart: adding, dropping or swapping one shifts the later fields of the same code.
o::MentalRayRenderSettings read_mental_ray_kind(Q& q, std::uint8_t release) {
  constexpr std::string_view m = "AcDbMentalRayRenderSettings";
  o::MentalRayRenderSettings v;
  v.common = read_render_settings_common(q, 1, release);
  v.mr_class_version = q.take_i32(m, 90);
  v.min_samples = q.take_i32(m, 90);
  v.max_samples = q.take_i32(m, 90);
  v.sampling_filter_type = q.take_i16(m, 70);
  v.filter_width = q.take_f64(m, 40);
  v.filter_height = q.take_f64(m, 40);
  v.contrast_red = q.take_f64(m, 40);
  v.contrast_green = q.take_f64(m, 40);
  v.contrast_blue = q.take_f64(m, 40);
  v.contrast_alpha = q.take_f64(m, 40);
  v.shadow_mode = q.take_i16(m, 70);
  v.map_shadows = q.take_bool(m, 290);
  v.ray_tracing = q.take_bool(m, 290);
  v.trace_depth_reflection = q.take_i32(m, 90);
  v.trace_depth_refraction = q.take_i32(m, 90);
  v.trace_depth_max = q.take_i32(m, 90);
  v.global_illumination = q.take_bool(m, 290);
  // This is the seventh 90 under the marker, after the version, the two sample limits and the
  // three trace depths.
  v.gi_sample_count = q.take_i32(m, 90);
  v.gi_sample_radius_enabled = q.take_bool(m, 290);
  v.gi_sample_radius = q.take_f64(m, 40);
  v.gi_photons_per_light = q.take_i32(m, 90);
  v.photon_trace_depth_reflection = q.take_i32(m, 90);
  v.photon_trace_depth_refraction = q.take_i32(m, 90);
  v.photon_trace_depth_max = q.take_i32(m, 90);
  v.final_gathering = q.take_bool(m, 290);
  v.fg_ray_count = q.take_i32(m, 90);
  v.fg_min_radius_enabled = q.take_bool(m, 290);
  v.fg_max_radius_enabled = q.take_bool(m, 290);
  v.fg_radius_in_pixels = q.take_bool(m, 290);
  // The eighth and ninth 40: two filter sizes, four contrasts and the sample radius come before
  // them.
  v.fg_min_radius = q.take_f64(m, 40);
  v.fg_max_radius = q.take_f64(m, 40);
  v.light_luminance_scale = q.take_f64(m, 40);
  v.diagnostics_mode = q.take_i16(m, 70);
  v.diagnostics_grid_mode = q.take_i16(m, 70);
  v.diagnostics_grid_float = q.take_f64(m, 40);
  v.diagnostics_photon_mode = q.take_i16(m, 70);
  v.diagnostics_bsp_mode = q.take_i16(m, 70);
  v.export_mi_enabled = q.take_bool(m, 290);
  v.mi_file_name = q.take_value(m, 1);
  v.tile_size = q.take_i32(m, 90);
  v.tile_order = q.take_i16(m, 70);
  v.memory_limit = q.take_i32(m, 90);
  v.diagnostics_samples_mode = q.take_bool(m, 290);
  // The twelfth and last 40 of the record.
  v.energy_multiplier = q.take_f64(m, 40);
  return v;
}

o::RapidRtRenderSettings read_rapid_rt_settings_kind(Q& q, std::uint8_t release) {
  constexpr std::string_view m = "AcDbRapidRTRenderSettings";
  o::RapidRtRenderSettings v;
  v.common = read_render_settings_common(q, 2, release);
  v.rapidrt_class_version = q.take_i32(m, 90);
  // Target, lighting model and filter type are the three 70s in that order; the version, level and
  // time limit are the three 90s. The two queues advance independently.
  v.render_target = q.take_i32(m, 70);
  v.render_level = q.take_i32(m, 90);
  v.render_time_limit = q.take_i32(m, 90);
  v.lighting_model = q.take_i32(m, 70);
  v.filter_type = q.take_i32(m, 70);
  v.filter_width = q.take_f64(m, 40);
  v.filter_height = q.take_f64(m, 40);
  v.trailing_flag = q.take_bool(m, 290);
  return v;
}

o::RenderEnvironment read_render_environment_kind(Q& q) {
  constexpr std::string_view m = "AcDbRenderEnvironment";
  o::RenderEnvironment v;
  v.class_version = q.take_i32(m, 90);
  v.fog_enabled = q.take_bool(m, 290);
  v.fog_background_enabled = q.take_bool(m, 290);
  // The three colour parts are successive 280s in the order red, green, blue, each cut to its low
  // 8 bits.
  v.fog_color_red = static_cast<std::uint8_t>(q.take_i16(m, 280));
  v.fog_color_green = static_cast<std::uint8_t>(q.take_i16(m, 280));
  v.fog_color_blue = static_cast<std::uint8_t>(q.take_i16(m, 280));
  v.fog_density_near = q.take_f64(m, 40);
  v.fog_density_far = q.take_f64(m, 40);
  v.fog_distance_near = q.take_f64(m, 40);
  v.fog_distance_far = q.take_f64(m, 40);
  // The third 290, after the two fog flags.
  v.environment_image_enabled = q.take_bool(m, 290);
  v.environment_image_file = q.take_value(m, 1);
  return v;
}

o::RenderGlobal read_render_global_kind(Q& q) {
  constexpr std::string_view m = "AcDbRenderGlobal";
  o::RenderGlobal v;
  v.class_version = q.take_i32(m, 90);
  v.procedure = q.take_i32(m, 90);
  v.destination = q.take_i32(m, 90);
  v.save_enabled = q.take_bool(m, 290);
  v.save_file_name = q.take_value(m, 1);
  // Width and height are the fourth and fifth 90, after the version, the procedure and the
  // destination.
  v.image_width = q.take_i32(m, 90);
  v.image_height = q.take_i32(m, 90);
  v.predefined_presets_first = q.take_bool(m, 290);
  v.high_info_level = q.take_bool(m, 290);
  return v;
}

o::RenderEntry read_render_entry_kind(Q& q) {
  constexpr std::string_view m = "AcDbRenderEntry";
  o::RenderEntry v;
  v.class_version = q.take_i32(m, 90);
  v.image_file_name = q.take_value(m, 1);
  v.preset_name = q.take_value(m, 1);
  v.view_name = q.take_value(m, 1);
  v.width = q.take_i32(m, 90);
  v.height = q.take_i32(m, 90);
  // The stamps have no count in the file: each takes as many 70s as its array has elements, and
  // the end stamp goes on where the start stamp stopped. Changing an array's size would shift what
  // follows.
  for (auto& x : v.start_stamp) x = q.take_i16(m, 70);
  for (auto& x : v.end_stamp) x = q.take_i16(m, 70);
  v.render_time = q.take_f64(m, 40);
  // The order in this list is the order in the file. After the version, the width and the height,
  // memory_amount gets the fourth 90 and display_index the eighth.
  for (std::int32_t* x : {&v.memory_amount, &v.material_count, &v.light_count, &v.triangle_count, &v.display_index})
    *x = q.take_i32(m, 90);
  return v;
}

o::SolidBackground read_solid_background_kind(Q& q) {
  constexpr std::string_view m = "AcDbSolidBackground";
  o::SolidBackground v;
  v.class_version = q.take_i32(m, 90);
  // The version and the colour both have code 90, so the version has to be taken first.
  v.color = q.take_i32(m, 90);
  return v;
}

o::GradientBackground read_gradient_background_kind(Q& q) {
  constexpr std::string_view m = "AcDbGradientBackground";
  o::GradientBackground v;
  v.class_version = q.take_i32(m, 90);
  // Only the top colour shares its code with the version; the other values have codes of their
  // own.
  v.color_top = q.take_i32(m, 90);
  v.color_middle = q.take_i32(m, 91);
  v.color_bottom = q.take_i32(m, 92);
  v.horizon = q.take_f64(m, 140);
  v.height = q.take_f64(m, 141);
  v.rotation = q.take_f64(m, 142);
  return v;
}

o::ImageBackground read_image_background_kind(Q& q) {
  constexpr std::string_view m = "AcDbImageBackground";
  o::ImageBackground v;
  v.class_version = q.take_i32(m, 90);
  v.file_name = q.take_value(m, 300);
  v.fit_to_screen = q.take_bool(m, 290);
  v.maintain_aspect_ratio = q.take_bool(m, 291);
  v.use_tiling = q.take_bool(m, 292);
  // The y values stand under 150 and 152; files of this writer put them under 141 and 143.
  v.offset.x = q.take_f64(m, 140);
  // Asks for the code before taking anything: with a 150 present it is used, otherwise the value
  // comes from 141. The scale below does the same with 152 and 143.
  v.offset.y = q.take_f64(m, q.has_value(m, 150) ? 150 : 141);
  v.scale.x = q.take_f64(m, 142);
  v.scale.y = q.take_f64(m, q.has_value(m, 152) ? 152 : 143);
  return v;
}

o::GroundPlaneBackground read_ground_plane_kind(Q& q) {
  constexpr std::string_view m = "AcDbGroundPlaneBackground";
  o::GroundPlaneBackground v;
  v.class_version = q.take_i32(m, 90);
  // The second 90 after the version; the other five colours run through the codes 91 to 95.
  v.color_sky_zenith = q.take_i32(m, 90);
  v.color_sky_horizon = q.take_i32(m, 91);
  v.color_underground_horizon = q.take_i32(m, 92);
  v.color_underground_azimuth = q.take_i32(m, 93);
  v.color_near = q.take_i32(m, 94);
  v.color_far = q.take_i32(m, 95);
  return v;
}

o::SkylightBackground read_skylight_kind(Q& q) {
  constexpr std::string_view m = "AcDbSkyBackground";
  o::SkylightBackground v;
  v.class_version = q.take_i32(m, 90);
  v.sun = q.take_handle(m, 340);
  return v;
}

o::RapidRtRenderEnvironment read_ibl_background_kind(Q& q) {
  constexpr std::string_view m = "AcDbIBLBackground";
  o::RapidRtRenderEnvironment v;
  v.class_version = q.take_i32(m, 90);
  v.enabled = q.take_bool(m, 290);
  v.image_file_name = q.take_value(m, 1);
  v.rotation = q.take_f64(m, 40);
  // The second 290; the first one was the enabled flag.
  v.display_image = q.take_bool(m, 290);
  v.secondary_background = q.take_handle(m, 340);
  return v;
}

// --- data links, data tables, context-data managers --------------------------------------------

o::DataLink read_data_link_kind(Q& q) {
  constexpr std::string_view m = "AcDbDataLink";
  o::DataLink v;
  v.data_adapter = q.take_value(m, 1);
  v.description = q.take_value(m, 300);
  v.tooltip = q.take_value(m, 301);
  v.connection_string = q.take_value(m, 302);
  v.option = static_cast<std::uint32_t>(q.take_i32(m, 90));
  v.update_option = static_cast<std::uint32_t>(q.take_i32(m, 91));
  v.third_option = static_cast<std::uint32_t>(q.take_i32(m, 92));
  // Here the group code moves along with the index: element 0 is read from 170, element 1 from 171
  // and so on. Each element therefore has its own queue, and a missing one does not shift the
  // next.
  for (std::size_t i = 0; i < v.update_stamp.size(); ++i)
    v.update_stamp[i] = static_cast<std::uint16_t>(q.take_i16(m, 170 + static_cast<std::int32_t>(i)));
  v.trailing_long = static_cast<std::uint32_t>(q.take_i32(m, 93));
  // Has to be taken before the loop, because the texts of the custom data share code 304 and would
  // otherwise move up by one.
  v.trailing_text = q.take_value(m, 304);
  const std::size_t n = q.list_length(q.take_i32(m, 94));
  v.custom_data.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    o::DataLinkCustomData c;
    // The first 330 outside a group went to the frame as the owner, so these are later ones.
    c.handle = parse_handle(q.take_value(m, 330));
    c.text = q.take_value(m, 304);
    v.custom_data.push_back(std::move(c));
  }
  v.final_handle = q.take_handle(m, 360);
  return v;
}

// The one payload reader here that can fail. The caller in read_class_object_record relies on this
// and keeps raw pairs for data tables only.
Result<o::DataTable> read_data_table_kind(Q& q, const ClassObjectFrame& frame) {
  // Some writers file the table under its record name as marker.
  const std::string_view m =
      !frame.has_marker("AcDbDataTable") && frame.has_marker("ACDBDATATABLE") ? "ACDBDATATABLE" : "AcDbDataTable";
  o::DataTable v;
  v.flags = static_cast<std::uint16_t>(q.take_i16(m, 70));
  // The column count is kept aside until the row count and the name have been read.
  const std::int32_t columns = q.take_i32(m, 90);
  v.row_count = q.take_i32(m, 91);
  v.name = q.take_value(m, 1);
  const std::size_t ncol = q.list_length(columns);
  // Reserves at most 64 columns however large the count is, so a count from the file does not
  // decide the size of the first allocation. The vector still grows beyond that: with 1000 columns
  // it starts at 64. The capped reserves further down work the same way.
  v.columns.reserve(std::min<std::size_t>(ncol, 64));
  for (std::size_t c = 0; c < ncol; ++c) {
    o::DataTableColumn col;
    col.value_type = q.take_i32(m, 92);
    // The type decides which code holds the cells, so with an unknown type there would be no
    // telling what to take, and the whole table is given up.
    if (col.value_type < 1 || col.value_type > 6)
      return std::unexpected(DxfError::invalid_format("DATATABLE cell type " + std::to_string(col.value_type)));
    col.name = q.take_value(m, 2);
    // The row count holds for the whole table, and cells come column by column. Two integer
    // columns of 3 rows share the queue of code 93: the first takes values 1 to 3, the second 4 to
    // 6.
    const std::size_t rows = q.list_length(v.row_count);
    col.reserve(std::min<std::size_t>(rows, 4096));
    for (std::size_t r = 0; r < rows; ++r) {
      // Only the vector that matches the type is filled. Types 5 and 6 both go to handles, from
      // 331 and from 360, so value_type is needed later to tell them apart.
      switch (col.value_type) {
        case 1: col.integers.push_back(q.take_i32(m, 93)); break;
        case 2: col.reals.push_back(q.take_f64(m, 40)); break;
        case 3: col.texts.push_back(q.take_value(m, 3)); break;
        case 4: col.points.push_back(q.take_point3(m, 10)); break;
        case 5: col.handles.push_back(parse_handle(q.take_value(m, 331))); break;
        default: col.handles.push_back(parse_handle(q.take_value(m, 360))); break;  // 6: object references
      }
    }
    v.columns.push_back(std::move(col));
  }
  return v;
}

o::ContextDataManager read_context_data_manager_kind(Q& q) {
  constexpr std::string_view m = "AcDbContextDataManager";
  o::ContextDataManager v;
  // Shares code 340 with the handles of the sub-managers and stands before them, so it has to be
  // taken ahead of the loop.
  v.first_handle = q.take_handle(m, 340);
  const std::size_t n = q.list_length(q.take_i32(m, 90));
  v.sub_managers.reserve(std::min<std::size_t>(n, 256));
  for (std::size_t i = 0; i < n; ++i) {
    o::ContextDataSubManager s;
    s.handle = parse_handle(q.take_value(m, 340));
    // Each sub-manager has its own count under 91, and the entries of all of them follow each
    // other in the queues of 350 and 3. With counts 2 and 1, the second sub-manager gets the third
    // entry.
    const std::size_t entries = q.list_length(q.take_i32(m, 91));
    s.entries.reserve(std::min<std::size_t>(entries, 256));
    for (std::size_t k = 0; k < entries; ++k) {
      o::ContextDataEntry e;
      e.handle = parse_handle(q.take_value(m, 350));
      e.name = q.take_value(m, 3);
      s.entries.push_back(std::move(e));
    }
    v.sub_managers.push_back(std::move(s));
  }
  return v;
}

// --- view representations ----------------------------------------------------------------------

o::ClassObjectGuid read_guid_values(Q& q, std::string_view m) {
  // Draws from the caller's queues: one 90, two 70s and one 280 for each element of data4. A
  // caller has to place the call exactly where the identifier stands among its own 90, 70 and 280
  // values.
  o::ClassObjectGuid g;
  g.data1 = static_cast<std::uint32_t>(q.take_i32(m, 90));
  g.data2 = static_cast<std::uint16_t>(q.take_i16(m, 70));
  g.data3 = static_cast<std::uint16_t>(q.take_i16(m, 70));
  for (auto& b : g.data4) b = static_cast<std::uint8_t>(q.take_i32(m, 280));
  return g;
}

// Takes one value from each of the queues 10, 20 and 30, which have to advance together for the
// next point to be put together rightly.
Vector3 take_separate_point(Q& q, std::string_view m) {
  const double x = queue_text_f64(q.take_value(m, 10));
  const double y = queue_text_f64(q.take_value(m, 20));
  const double z = queue_text_f64(q.take_value(m, 30));
  return {x, y, z};
}

// Reads a count, two extra numbers and then the items. What an item is made of is left to
// take_item, which is called once per item and has to remove that item's values from the queues.
template <typename T, typename TakeItem>
void read_curve_list(Q& q, std::string_view m, o::ViewRepCurveList<T>& list, TakeItem take_item) {
  // The count and both extras have code 90, so the count is held back until the extras are taken.
  const std::int32_t count = q.take_i32(m, 90);
  list.first_extra = q.take_i32(m, 90);
  list.second_extra = q.take_i32(m, 90);
  const std::size_t n = q.list_length(count);
  list.items.reserve(std::min<std::size_t>(n, 1024));
  for (std::size_t i = 0; i < n; ++i) list.items.push_back(take_item());
}

// Sketches follow one another in the same queues, so each has to take exactly its own values; one
// too many or too few would shift the sketches behind it and the rest of the view representation.
o::ViewRepSketch read_view_rep_sketch(Q& q, std::string_view m) {
  o::ViewRepSketch k;
  k.first_value = q.take_i32(m, 90);
  k.second_value = q.take_i32(m, 90);
  // The third 90 of the sketch; the three that come after it in the code are the third value, the
  // geometry kind and, for a curve, the degree.
  const std::size_t refs = q.list_length(q.take_i32(m, 90));
  k.references.reserve(std::min<std::size_t>(refs, 1024));
  for (std::size_t i = 0; i < refs; ++i) {
    o::ViewRepSketchReference r;
    r.handle = parse_handle(q.take_value(m, 330));
    r.flag = q.take_bool(m, 290);
    k.references.push_back(r);
  }
  k.third_value = q.take_i32(m, 90);
  k.flag = q.take_bool(m, 290);
  k.geometry_kind = q.take_i32(m, 90);
  // The geometry kind decides which values follow. Kinds 19 and 23 have two points, kind 11 three
  // points and four reals, kind 42 a curve; any other kind takes nothing here.
  switch (k.geometry_kind) {
    case 19:
    case 23:
      k.points.push_back(take_separate_point(q, m));
      k.points.push_back(take_separate_point(q, m));
      break;
    case 11:
      for (int i = 0; i < 3; ++i) k.points.push_back(q.take_point3(m, 10));
      for (int i = 0; i < 4; ++i) k.reals.push_back(q.take_f64(m, 40));
      break;
    case 42: {
      // The curve exists only for kind 42; for the other kinds the member stays empty.
      o::ViewRepSketchCurve& c = k.curve.emplace();
      c.curve_first_flag = q.take_i16(m, 70) != 0;
      c.curve_second_flag = q.take_i16(m, 70) != 0;
      c.degree = static_cast<std::uint16_t>(q.take_i32(m, 90));
      c.curve_real = q.take_f64(m, 40);
      // Knots and weights both come from code 40, after the single curve real, so the lists have
      // to be read whole and in this order.
      const auto take_real = [&] { return queue_text_f64(q.take_value(m, 40)); };
      read_curve_list(q, m, c.knots, take_real);
      read_curve_list(q, m, c.weights, take_real);
      read_curve_list(q, m, c.control_points, [&] { return take_separate_point(q, m); });
      break;
    }
    default: break;
  }
  // Follows the flags of the references and the sketch's own flag in the queue of code 290: a
  // sketch with two references takes four flags in total.
  k.trailing_flag = q.take_bool(m, 290);
  return k;
}

// A long record under one marker, in which the identifier, the sketches and the object paths draw
// from the same queues as the single fields. The order of the statements mirrors the order in the
// file and must not be rearranged within a code.
o::ViewRep read_view_rep_kind(Q& q) {
  constexpr std::string_view m = "AcDbViewRep";
  o::ViewRep v;
  // The array's own size sets how many 90s are taken, here and for the other fixed groups of this
  // record.
  for (auto& x : v.header_values) x = q.take_i32(m, 90);
  v.name = q.take_value(m, 1);
  for (auto& x : v.header_pair) x = q.take_i32(m, 90);
  v.second_name = q.take_value(m, 1);
  v.first_id = static_cast<std::uint64_t>(q.take_i64(m, 160));
  v.first_flag = q.take_bool(m, 290);
  v.middle_value = q.take_i32(m, 90);
  v.second_id = static_cast<std::uint64_t>(q.take_i64(m, 160));
  v.guid = read_guid_values(q, m);
  // The next 280 after those that the identifier used for its last bytes.
  v.byte_value = static_cast<std::uint8_t>(q.take_i32(m, 280));
  for (double& x : v.view_values) x = q.take_f64(m, 40);
  v.post_view_value = q.take_i32(m, 90);
  v.third_id = static_cast<std::uint64_t>(q.take_i64(m, 160));
  for (auto& x : v.post_view_pair) x = q.take_i32(m, 90);
  const std::size_t sketches = q.list_length(q.take_i32(m, 90));
  v.sketches.reserve(std::min<std::size_t>(sketches, 256));
  // The references in the sketches have code 330 like several of the handles below, so the
  // sketches have to be finished first.
  for (std::size_t i = 0; i < sketches; ++i) v.sketches.push_back(read_view_rep_sketch(q, m));
  // Gives the code for each of the seven handles. Within one code the order counts: elements 0, 1,
  // 5 and 6 are four successive 330s, and elements 3 and 4 are two successive 360s.
  constexpr std::array<std::int32_t, 7> kHandleCodes = {330, 330, 340, 360, 360, 330, 330};
  for (std::size_t i = 0; i < kHandleCodes.size(); ++i) v.handles[i] = q.take_handle(m, kHandleCodes[i]);
  const Vector2 p = q.take_point2(m, 10);
  v.raw_reals = {p.x, p.y};
  v.trailing_real = q.take_f64(m, 40);
  v.eighth_handle = q.take_handle(m, 340);
  v.second_flag = q.take_bool(m, 290);
  v.short_value = static_cast<std::uint16_t>(q.take_i16(m, 70));
  v.path_handles[0] = q.take_handle(m, 330);
  v.path_handles[1] = q.take_handle(m, 330);
  const std::size_t paths = q.list_length(q.take_i32(m, 90));
  v.object_paths.reserve(std::min<std::size_t>(paths, 256));
  for (std::size_t i = 0; i < paths; ++i) {
    o::ViewRepObjectPath path;
    path.name = q.take_value(m, 1);
    // The stored number is one less than the number of handles. A value of 2 gives 3 handles, a
    // negative one is raised to 0 and gives 1, and 20000 is lowered to 10000 and gives 10001,
    // which is also the limit passed along. The sum is formed in 64 bits.
    const std::int16_t c = q.take_i16(m, 70);
    const std::size_t handles = q.list_length(static_cast<std::int64_t>(std::clamp<std::int16_t>(c, 0, 10000)) + 1,
                                              10001);
    path.handles.reserve(std::min<std::size_t>(handles, 1024));
    for (std::size_t k = 0; k < handles; ++k) path.handles.push_back(parse_handle(q.take_value(m, 330)));
    v.object_paths.push_back(std::move(path));
  }
  // The number says whether the handle is there. It is used up either way, but the 360 is taken
  // only when it is not 0.
  if (q.take_i32(m, 90) != 0) v.optional_handle = q.take_handle(m, 360);
  v.third_flag = q.take_bool(m, 290);
  v.eleventh_handle = q.take_handle(m, 330);
  v.tail_first = q.take_i32(m, 90);
  v.tail_second = q.take_i32(m, 90);
  v.tail_first_id = static_cast<std::uint64_t>(q.take_i64(m, 160));
  v.tail_third = q.take_i32(m, 90);
  v.tail_fourth = q.take_i32(m, 90);
  v.tail_second_id = static_cast<std::uint64_t>(q.take_i64(m, 160));
  // The flag itself is removed in any case; the name, value and entries of the block path are
  // taken only when it is set.
  if (q.take_bool(m, 290)) {
    o::ViewRepBlockPath bp;
    bp.name = q.take_value(m, 1);
    bp.value = q.take_i32(m, 90);
    const std::size_t n = q.list_length(q.take_i32(m, 91));
    bp.entries.reserve(std::min<std::size_t>(n, 1024));
    for (std::size_t i = 0; i < n; ++i) {
      o::ViewRepBlockPathEntry e;
      // The first byte comes from 281 and the second from 280. The 280s of the identifier and of
      // byte_value are gone by now, so that queue starts with the entries.
      e.first_byte = static_cast<std::uint8_t>(q.take_i32(m, 281));
      e.second_byte = static_cast<std::uint8_t>(q.take_i32(m, 280));
      e.handle = parse_handle(q.take_value(m, 332));
      bp.entries.push_back(e);
    }
    v.block_path = std::move(bp);
  }
  // The third 340, after handles[2] and eighth_handle.
  v.last_handle = q.take_handle(m, 340);
  return v;
}

o::ViewRepModelSpaceSource read_view_rep_source_kind(Q& q) {
  constexpr std::string_view m = "AcDbViewRepModelSpaceSource";
  o::ViewRepModelSpaceSource v;
  v.flag = q.take_bool(m, 290);
  for (auto& x : v.header_values) x = q.take_i32(m, 90);
  for (double& x : v.view_values) x = q.take_f64(m, 40);
  v.first_long = q.take_i32(m, 90);
  v.second_long = q.take_i32(m, 90);
  // The frame keeps the record's own code 5 for itself, so what is left in this queue is a later
  // one that belongs to the data.
  v.main_handle = q.take_handle(m, 5);
  // Uses a 90 between second_long and third_long, so the call cannot be moved past either of them.
  v.guid = read_guid_values(q, m);
  v.first_handle = q.take_handle(m, 330);
  v.second_handle = q.take_handle(m, 330);
  v.third_long = q.take_i32(m, 90);
  v.fourth_long = q.take_i32(m, 90);
  v.last_handle = q.take_handle(m, 350);
  return v;
}

o::ViewRepSourceManager read_view_rep_source_manager_kind(Q& q) {
  constexpr std::string_view m = "AcDbViewRepSourceMgr";
  o::ViewRepSourceManager v;
  v.flag = q.take_bool(m, 290);
  v.handle = q.take_handle(m, 350);
  v.value = q.take_i32(m, 90);
  return v;
}

o::ViewRepStandard read_view_rep_standard_kind(Q& q) {
  o::ViewRepStandard v;
  // The record is nothing but a row of 90s, as many as the array holds.
  for (auto& x : v.values) x = q.take_i32("AcDbViewRepStandard", 90);
  return v;
}

o::ViewRepOrientation read_view_rep_orientation_kind(Q& q) {
  constexpr std::string_view m = "AcDbViewRepOrientation";
  o::ViewRepOrientation v;
  v.first_vector = q.take_point3(m, 10);
  // The first two vectors share code 10; only the third has its own.
  v.second_vector = q.take_point3(m, 10);
  v.third_vector = q.take_point3(m, 210);
  return v;
}

o::ViewRepSectionDefinition read_view_rep_section_kind(Q& q) {
  constexpr std::string_view m = "AcDbViewRepSectionDefinition";
  o::ViewRepSectionDefinition v;
  v.first_value = q.take_i32(m, 90);
  v.real_value = q.take_f64(m, 40);
  v.second_value = q.take_i32(m, 90);
  v.third_value = q.take_i32(m, 90);
  return v;
}

o::ModelSpaceViewSelectionSet read_view_selection_set_kind(Q& q) {
  constexpr std::string_view m = "AcDbViewRepModelSpaceViewSelSet";
  o::ModelSpaceViewSelectionSet v;
  v.class_version = q.take_i32(m, 90);
  // The second 90 is the length of the list, the first was the version.
  const std::size_t n = q.list_length(q.take_i32(m, 90));
  v.handles.reserve(std::min<std::size_t>(n, 4096));
  for (std::size_t i = 0; i < n; ++i) v.handles.push_back(parse_handle(q.take_value(m, 330)));
  return v;
}

// --- detail and section view styles ------------------------------------------------------------

o::ModelDocViewStyle read_model_doc_head(Q& q) {
  // Reads under the base marker. The styles below use the same codes under their own markers, so
  // the two sets of values never mix.
  constexpr std::string_view m = "AcDbModelDocViewStyle";
  o::ModelDocViewStyle h;
  h.mdoc_class_version = static_cast<std::uint16_t>(q.take_i16(m, 70));
  h.description = q.take_value(m, 3);
  h.modified_for_recent = q.take_bool(m, 290);
  h.display_name = q.take_value(m, 300);
  h.view_style_flags = static_cast<std::uint32_t>(q.take_i32(m, 90));
  return h;
}

Color take_queue_color(Q& q, std::string_view m) { return Color::from_index(q.take_i16(m, 62)); }

// The 71 values between the groups are taken and dropped. No field here uses that code, so
// dropping them has no influence on the others. The fields themselves repeat a few codes in each
// group and depend on the order of the lines.
o::DetailViewStyle read_detail_view_style_kind(Q& q) {
  constexpr std::string_view m = "AcDbDetailViewStyle";
  o::DetailViewStyle v;
  v.head = read_model_doc_head(q);
  (void)q.take_i16(m, 71);
  v.flags = static_cast<std::uint32_t>(q.take_i32(m, 90));
  (void)q.take_i16(m, 71);
  v.identifier_text_style = q.take_handle(m, 340);
  v.identifier_color = take_queue_color(q, m);
  v.identifier_height = q.take_f64(m, 40);
  // The second 340, after the identifier's text style; the linetypes and the label's text style
  // follow in the same queue.
  v.arrow_symbol = q.take_handle(m, 340);
  v.arrow_symbol_color = take_queue_color(q, m);
  v.arrow_symbol_size = q.take_f64(m, 40);
  v.identifier_exclude_characters = q.take_value(m, 300);
  v.identifier_offset = q.take_f64(m, 40);
  v.identifier_placement = static_cast<std::uint8_t>(q.take_i16(m, 280));
  (void)q.take_i16(m, 71);
  v.boundary_linetype = q.take_handle(m, 340);
  v.boundary_line_weight = q.take_i32(m, 90);
  v.boundary_line_color = take_queue_color(q, m);
  (void)q.take_i16(m, 71);
  v.view_label_text_style = q.take_handle(m, 340);
  v.view_label_text_color = take_queue_color(q, m);
  v.view_label_text_height = q.take_f64(m, 40);
  v.view_label_attachment = static_cast<std::uint32_t>(q.take_i32(m, 90));
  v.view_label_offset = q.take_f64(m, 40);
  v.view_label_alignment = static_cast<std::uint32_t>(q.take_i32(m, 90));
  v.view_label_pattern = q.take_value(m, 300);
  (void)q.take_i16(m, 71);
  v.class_version = static_cast<std::uint16_t>(q.take_i16(m, 70));  // the connection settings value
  v.connection_linetype = q.take_handle(m, 340);
  v.connection_line_weight = q.take_i32(m, 90);
  v.connection_line_color = take_queue_color(q, m);
  v.border_linetype = q.take_handle(m, 340);
  v.border_line_weight = q.take_i32(m, 90);
  v.border_line_color = take_queue_color(q, m);
  // The second 280 of the record; the first was the identifier placement.
  v.model_edge = static_cast<std::uint8_t>(q.take_i16(m, 280));
  return v;
}

// Built like the detail style but with other groups: there are two arrow symbols, a cutting plane
// with bend lines, and hatch settings at the end. The 71 values are dropped here as well.
o::SectionViewStyle read_section_view_style_kind(Q& q) {
  constexpr std::string_view m = "AcDbSectionViewStyle";
  o::SectionViewStyle v;
  v.head = read_model_doc_head(q);
  (void)q.take_i16(m, 71);
  v.flags = static_cast<std::uint32_t>(q.take_i32(m, 90));
  (void)q.take_i16(m, 71);
  v.identifier_text_style = q.take_handle(m, 340);
  v.identifier_color = take_queue_color(q, m);
  v.identifier_height = q.take_f64(m, 40);
  v.arrow_start_symbol = q.take_handle(m, 340);
  // The end symbol follows the start symbol directly under 340, one handle more than the detail
  // style has here.
  v.arrow_end_symbol = q.take_handle(m, 340);
  v.arrow_symbol_color = take_queue_color(q, m);
  v.arrow_symbol_size = q.take_f64(m, 40);
  v.identifier_exclude_characters = q.take_value(m, 300);
  v.arrow_symbol_extension_length = q.take_f64(m, 40);
  v.first_extra_long = static_cast<std::uint32_t>(q.take_i32(m, 90));  // identifier position
  v.first_extra_real = q.take_f64(m, 40);                              // identifier offset
  v.second_extra_long = static_cast<std::uint32_t>(q.take_i32(m, 90)); // arrow position
  (void)q.take_i16(m, 71);
  v.plane_linetype = q.take_handle(m, 340);
  v.plane_line_weight = q.take_i32(m, 90);
  v.plane_line_color = take_queue_color(q, m);
  v.bend_linetype = q.take_handle(m, 340);
  v.bend_line_weight = q.take_i32(m, 90);
  v.bend_line_color = take_queue_color(q, m);
  v.bend_line_length = q.take_f64(m, 40);
  v.end_line_overshoot = q.take_f64(m, 40);
  v.second_extra_real = q.take_f64(m, 40);  // end line length
  (void)q.take_i16(m, 71);
  v.view_label_text_style = q.take_handle(m, 340);
  v.view_label_text_color = take_queue_color(q, m);
  v.view_label_text_height = q.take_f64(m, 40);
  v.view_label_attachment = static_cast<std::uint32_t>(q.take_i32(m, 90));
  v.view_label_offset = q.take_f64(m, 40);
  v.view_label_alignment = static_cast<std::uint32_t>(q.take_i32(m, 90));
  v.view_label_pattern = q.take_value(m, 300);
  (void)q.take_i16(m, 71);
  v.hatch_color = take_queue_color(q, m);
  // The foreground colour is taken first, then the background, both from code 62.
  v.hatch_background_color = take_queue_color(q, m);
  v.hatch_pattern = q.take_value(m, 300);
  v.hatch_scale = q.take_f64(m, 40);
  v.hatch_transparency = q.take_i32(m, 90);
  // The count of angles is a 90 that follows the transparency, and the angles are the 40s that
  // follow the hatch scale; both queues have to be at that point already.
  const std::size_t angles = q.list_length(q.take_i32(m, 90));
  v.hatch_angles.reserve(std::min<std::size_t>(angles, 1024));
  for (std::size_t i = 0; i < angles; ++i) v.hatch_angles.push_back(queue_text_f64(q.take_value(m, 40)));
  // The head's 70 stands under the base marker, so this is the first 70 under the section style's
  // own.
  v.class_version = static_cast<std::uint16_t>(q.take_i16(m, 70));
  v.first_flag = q.take_bool(m, 290);
  v.second_flag = q.take_bool(m, 290);
  return v;
}

// --- point clouds and coordination models ------------------------------------------------------

o::PointCloudDefBody read_point_cloud_definition(Q& q, std::string_view m) {
  // The marker comes in as a parameter because two record kinds share this body and differ only in
  // the marker.
  o::PointCloudDefBody b;
  b.class_version = q.take_i32(m, 90);
  b.source_file_name = q.take_value(m, 1);
  b.valid = q.take_bool(m, 280);
  b.point_count = static_cast<std::uint64_t>(q.take_i64(m, 160));
  b.extents_min = q.take_point3(m, 10);
  b.extents_max = q.take_point3(m, 11);
  return b;
}

// Called twice in a row on the same queues for two lists of ramps. The second call picks up where
// the first one stopped, so a ramp has to be removed completely, its trailing name included.
std::vector<o::PointCloudColorRamp> read_point_cloud_color_ramps(Q& q) {
  constexpr std::string_view m = "AcDbPointCloudColorMap";
  std::vector<o::PointCloudColorRamp> out;
  const std::size_t n = q.list_length(q.take_i32(m, 90));
  out.reserve(std::min<std::size_t>(n, 256));
  for (std::size_t i = 0; i < n; ++i) {
    o::PointCloudColorRamp r;
    r.name = q.take_value(m, 1);
    r.ramp_value = static_cast<std::uint16_t>(q.take_i16(m, 70));
    // The number of ramps and the number of colours of each ramp have the same code. Values 2, 3,
    // 1 under 90 mean two ramps, with three colours and one colour; the next 90 is then the count
    // of the following list.
    const std::size_t colors = q.list_length(q.take_i32(m, 90));
    r.colors.reserve(std::min<std::size_t>(colors, 1024));
    for (std::size_t k = 0; k < colors; ++k) {
      o::PointCloudRampColor c;
      c.color = static_cast<std::uint32_t>(q.take_i32(m, 91));
      c.flag = q.take_bool(m, 290);
      r.colors.push_back(c);
    }
    // The second text of the ramp under code 1; leaving it in the queue would make it the name of
    // the next ramp.
    r.trailing_name = q.take_value(m, 1);
    out.push_back(std::move(r));
  }
  return out;
}

o::PointCloudColorMap read_point_cloud_color_map_kind(Q& q) {
  constexpr std::string_view m = "AcDbPointCloudColorMap";
  o::PointCloudColorMap v;
  v.class_version = static_cast<std::uint16_t>(q.take_i16(m, 70));
  v.default_intensity_scheme = q.take_value(m, 1);
  v.default_elevation_scheme = q.take_value(m, 1);
  v.default_class_scheme = q.take_value(m, 1);
  // The three scheme names have to be taken before this, since the ramp names come from the same
  // code, and the general ramps before the classification ramps.
  v.color_ramps = read_point_cloud_color_ramps(q);
  v.classification_ramps = read_point_cloud_color_ramps(q);
  return v;
}

o::NavisworksModelDef read_navisworks_kind(Q& q) {
  constexpr std::string_view m = "AcDbNavisworksModelDef";
  o::NavisworksModelDef v;
  v.flags = static_cast<std::uint16_t>(q.take_i16(m, 70));
  v.path = q.take_value(m, 1);
  v.status = q.take_bool(m, 290);
  v.extents_min = q.take_point3(m, 10);
  v.extents_max = q.take_point3(m, 11);
  v.host_drawing_visible = q.take_bool(m, 290);
  return v;
}

// --- paths, indexes, filters, sections, device properties, VBA project ------------------------

o::MotionPath read_motion_path_kind(Q& q) {
  constexpr std::string_view m = "AcDbMotionPath";
  o::MotionPath v;
  v.class_version = q.take_i32(m, 90);
  // Three handles from one code: camera path, target path and view record in that order.
  v.camera_path = q.take_handle(m, 340);
  v.target_path = q.take_handle(m, 340);
  v.view_table_record = q.take_handle(m, 340);
  // The 90s after the version, read as 16-bit numbers here.
  v.frames = static_cast<std::uint16_t>(q.take_i16(m, 90));
  v.frame_rate = static_cast<std::uint16_t>(q.take_i16(m, 90));
  v.corner_deceleration = q.take_bool(m, 290);
  return v;
}

o::CurvePath read_curve_path_kind(Q& q) {
  o::CurvePath v;
  v.class_version = q.take_i32("AcDbCurvePath", 90);
  v.entity = q.take_handle("AcDbCurvePath", 340);
  return v;
}

o::PointPath read_point_path_kind(Q& q) {
  o::PointPath v;
  v.class_version = static_cast<std::uint16_t>(q.take_i16("AcDbPointPath", 90));
  v.point = q.take_point3("AcDbPointPath", 10);
  return v;
}

// Each field has a code of its own, so a missing value does not shift another and the order of the
// lines is free.
o::TvDeviceProperties read_tv_device_kind(Q& q) {
  constexpr std::string_view m = "AcDbTvDeviceProperties";
  o::TvDeviceProperties v;
  v.first_long = static_cast<std::uint32_t>(q.take_i32(m, 90));
  v.short_value = static_cast<std::uint16_t>(q.take_i16(m, 70));
  v.second_long = static_cast<std::uint32_t>(q.take_i32(m, 91));
  v.first_id = static_cast<std::uint64_t>(q.take_i64(m, 160));
  v.second_id = static_cast<std::uint64_t>(q.take_i64(m, 161));
  v.third_id = static_cast<std::uint64_t>(q.take_i64(m, 162));
  v.third_long = static_cast<std::uint32_t>(q.take_i32(m, 92));
  v.first_real = q.take_f64(m, 40);
  v.second_real = q.take_f64(m, 41);
  return v;
}

// No code occurs twice here either. Brightness, contrast and fade are cut to 8 bits.
o::GeomapImage read_geomap_image_kind(Q& q) {
  constexpr std::string_view m = "AcDbGeomapImage";
  o::GeomapImage v;
  v.class_version = q.take_i32(m, 90);
  v.position = q.take_point3(m, 10);
  v.size = q.take_point2(m, 13);
  v.resolution = static_cast<std::uint16_t>(q.take_i16(m, 70));
  v.display_flag = q.take_bool(m, 280);
  v.brightness = static_cast<std::uint8_t>(q.take_i16(m, 281));
  v.contrast = static_cast<std::uint8_t>(q.take_i16(m, 282));
  v.fade = static_cast<std::uint8_t>(q.take_i16(m, 283));
  return v;
}

o::SectionManager read_section_manager_kind(Q& q) {
  constexpr std::string_view m = "AcDbSectionManager";
  o::SectionManager v;
  // The flag stands under code 70 in this record, not under 290 as most flags in the readers
  // above.
  v.requires_full_update = q.take_bool(m, 70);
  const std::size_t n = q.list_length(q.take_i32(m, 90));
  v.sections.reserve(std::min<std::size_t>(n, 4096));
  for (std::size_t i = 0; i < n; ++i) v.sections.push_back(parse_handle(q.take_value(m, 330)));
  return v;
}

o::LayerFilter read_layer_filter_kind(Q& q) {
  constexpr std::string_view m = "AcDbLayerFilter";
  o::LayerFilter v;
  const std::size_t n = q.list_length(q.take_i32(m, 90));
  v.names.reserve(std::min<std::size_t>(n, 4096));
  // The names keep the order they have in the file.
  for (std::size_t i = 0; i < n; ++i) v.names.push_back(q.take_value(m, 8));
  return v;
}

// A Julian date as day and milliseconds, each saturated to 32 bits.
void split_julian_date(double t, std::int32_t& day, std::int32_t& ms) {
  // Infinity and NaN have no fraction to turn into milliseconds, so those are 0 and the day is
  // whatever saturation makes of the value.
  if (!std::isfinite(t)) {
    day = saturate_to_i32(t);
    ms = 0;
    return;
  }
  // 2451545.25 gives day 2451545 and 21600000 milliseconds. Since floor rounds down, -0.25 gives
  // day -1 and 64800000, so the milliseconds do not turn negative.
  const double whole = std::floor(t);
  day = saturate_to_i32(whole);
  ms = saturate_to_i32(std::round((t - whole) * 86400000.0));
}

// Returns the finished variant and not one payload type, because it chooses between two of them:
// with neither marker present the plain kind is given and nothing is taken from the queues.
o::ClassObjectData read_spatial_index_kind(Q& q, const ClassObjectFrame& frame) {
  // The index without its time-stamp group is the plain kind.
  if (!frame.has_marker("AcDbIndex") && !frame.has_marker("AcDbSpatialIndex")) return {o::SpatialIndexPlain{}};
  o::SpatialIndex v;
  // The time stamp and the reals below both have code 40 but stand under different markers, so
  // they are separate queues.
  split_julian_date(q.take_f64("AcDbIndex", 40), v.timestamp_day, v.timestamp_milliseconds);
  constexpr std::string_view m = "AcDbSpatialIndex";
  for (double& r : v.reals) r = q.take_f64(m, 40);
  const std::size_t n = q.list_length(q.take_i32(m, 90));
  v.handles.reserve(n);
  for (std::size_t i = 0; i < n; ++i) v.handles.push_back(parse_handle(q.take_value(m, 330)));
  // The trailing count and binary data are not kept.
  return {std::move(v)};
}

o::PartialViewingIndex read_partial_viewing_index_kind(Q& q) {
  constexpr std::string_view m = "OdDbPartialViewingIndex";
  o::PartialViewingIndex v;
  const std::int32_t count = q.take_i32(m, 90);
  v.first_flag = q.take_bool(m, 290);
  const std::size_t n = q.list_length(count);
  v.entries.reserve(std::min<std::size_t>(n, 4096));
  for (std::size_t i = 0; i < n; ++i) {
    o::PartialViewingIndexEntry e;
    // The corners are put together from six queues, one value from each per entry, so the entries
    // stay in step only as long as each has its full set of coordinates.
    e.extents_min.x = queue_text_f64(q.take_value(m, 10));
    e.extents_min.y = queue_text_f64(q.take_value(m, 20));
    e.extents_min.z = queue_text_f64(q.take_value(m, 30));
    e.extents_max.x = queue_text_f64(q.take_value(m, 11));
    e.extents_max.y = queue_text_f64(q.take_value(m, 21));
    e.extents_max.z = queue_text_f64(q.take_value(m, 31));
    e.handle = parse_handle(q.take_value(m, 330));
    v.entries.push_back(e);
  }
  return v;
}

// The first value of `code` that is not the block marker `marker`; empty when none is left.
std::string take_past_marker(Q& q, std::string_view m, std::int32_t code, std::string_view marker) {
  // Removes marker texts as it goes and ends when the queue runs dry. From SectionTypeSettings
  // followed by out.dwg it returns out.dwg and leaves both gone.
  while (q.has_value(m, code)) {
    std::string s = q.take_value(m, code);
    if (s != marker) return s;
  }
  return {};
}

// Reads three nested levels from one set of queues: the settings, the blocks per section type, and
// the geometry settings in each block. Codes 90, 91 and 92 are used again on the inner levels, so
// each block has to be read to its end before the next begins.
o::SectionSettings read_section_settings_kind(Q& q) {
  constexpr std::string_view m = "AcDbSectionSettings";
  o::SectionSettings v;
  v.current_section_type = static_cast<std::uint32_t>(q.take_i32(m, 90));
  const std::size_t blocks = q.list_length(q.take_i32(m, 91), o::SectionSettings::kMaxTypeSettings);
  for (std::size_t b = 0; b < blocks; ++b) {
    o::SectionTypeSettings t;
    t.section_type = static_cast<std::uint32_t>(q.take_i32(m, 90));
    t.generation_options = static_cast<std::uint32_t>(q.take_i32(m, 91));
    const std::size_t sources = q.list_length(q.take_i32(m, 92));
    t.source_objects.reserve(std::min<std::size_t>(sources, 4096));
    for (std::size_t i = 0; i < sources; ++i) t.source_objects.push_back(parse_handle(q.take_value(m, 330)));
    t.destination_block = parse_handle(q.take_value(m, 331));
    // The block's marker is itself a text under code 1 and can stand before the file name; a plain
    // take would return the marker. The plot styles further down share this queue, so the marker
    // of a following block is also removed here.
    t.destination_file = take_past_marker(q, m, 1, "SectionTypeSettings");
    const std::size_t geometries = q.list_length(q.take_i32(m, 93));
    t.geometry_settings.reserve(std::min<std::size_t>(geometries, 64));
    for (std::size_t i = 0; i < geometries; ++i) {
      o::SectionGeometrySettings g;
      g.section_type = static_cast<std::uint32_t>(q.take_i32(m, 90));
      g.geometry = static_cast<std::uint32_t>(q.take_i32(m, 91));
      // Code 92 gives the number of sources once per block and then the flags of each geometry.
      g.flags = static_cast<std::uint32_t>(q.take_i32(m, 92));
      g.color = Color::from_index(q.take_i16(m, 62));
      g.layer = q.take_value(m, 8);
      g.linetype = q.take_value(m, 6);
      g.linetype_scale = queue_text_f64(q.take_value(m, 40));
      // Takes the next text under code 1, so the destination file of the block must already be
      // gone.
      g.plot_style = q.take_value(m, 1);
      g.line_weight = q.take_i32(m, 370);
      g.face_transparency = static_cast<std::uint16_t>(q.take_i16(m, 70));
      g.edge_transparency = static_cast<std::uint16_t>(q.take_i16(m, 71));
      g.hatch_pattern_type = static_cast<std::uint16_t>(q.take_i16(m, 72));
      // The geometry marker stands under code 2 along with the pattern name and is passed over in
      // the same way.
      g.hatch_pattern_name = take_past_marker(q, m, 2, "SectionGeometrySettings");
      g.hatch_angle = queue_text_f64(q.take_value(m, 41));
      g.hatch_scale = queue_text_f64(q.take_value(m, 42));
      g.hatch_spacing = queue_text_f64(q.take_value(m, 43));
      t.geometry_settings.push_back(std::move(g));
    }
    v.type_settings.push_back(std::move(t));
  }
  return v;
}

o::VbaProject read_vba_project_kind(Q& q) {
  constexpr std::string_view m = "AcDbVbaProject";
  (void)q.take_i32(m, 90);
  std::vector<std::uint8_t> bytes;
  // The chunks are joined in order before anything is decoded, since the decoder needs the whole
  // byte sequence and a chunk boundary carries no meaning.
  for (const std::string& chunk : q.take_binary_chunks(m)) append_hex_bytes(bytes, chunk);
  o::VbaProject v;
  v.payload = compound_file::StructuredStoragePayload::decode(bytes);
  return v;
}

// --- the kind table ----------------------------------------------------------------------------

enum class ClassKindReader : std::uint8_t {
  // One value per payload, not per record name. A new value needs a row in the name table and a
  // case in read_class_object_payload; without the case the record would end up with an empty
  // payload.
  Sun, SunStudy, LightList, RenderSettings, MentalRay, RapidRtSettings, RenderEnvironment, RenderGlobal,
  RenderEntry, SolidBackground, GradientBackground, ImageBackground, GroundPlane, Skylight, IblBackground,
  DataLink, DataTable, ContextDataManager, ViewRep, ViewRepSource, ViewRepSourceManager, ViewRepStandard,
  ViewRepOrientation, ViewRepSection, ViewSelectionSet, ViewRepOrientationDef, DetailViewStyle,
  SectionViewStyle, PointCloudDef, PointCloudDefEx, PointCloudReactor, PointCloudReactorEx, PointCloudColorMap,
  Navisworks, MotionPath, CurvePath, PointPath, SpatialIndex, PartialViewingIndex, LayerFilter, SectionManager,
  SectionSettings, TvDevice, GeomapImage, VbaProject, CommandHistory, Scope, StateManager, DocumentOptions,
};

// Maps a record name to the reader that serves it.
struct ClassNameRow {
  std::string_view name;
  ClassKindReader kind;
};

// The record names the class-object reader serves, upper case; several names share a kind.
constexpr ClassNameRow kClassNameRows[] = {
    {"SUN", ClassKindReader::Sun},
    {"SUNSTUDY", ClassKindReader::SunStudy},
    {"LIGHTLIST", ClassKindReader::LightList},
    {"RENDERSETTINGS", ClassKindReader::RenderSettings},
    {"MENTALRAYRENDERSETTINGS", ClassKindReader::MentalRay},
    {"RAPIDRTRENDERSETTINGS", ClassKindReader::RapidRtSettings},
    {"RENDERENVIRONMENT", ClassKindReader::RenderEnvironment},
    {"RENDERGLOBAL", ClassKindReader::RenderGlobal},
    {"RENDERENTRY", ClassKindReader::RenderEntry},
    {"SOLID_BACKGROUND", ClassKindReader::SolidBackground},
    {"GRADIENT_BACKGROUND", ClassKindReader::GradientBackground},
    {"IMAGE_BACKGROUND", ClassKindReader::ImageBackground},
    {"GROUND_PLANE_BACKGROUND", ClassKindReader::GroundPlane},
    {"SKYLIGHT_BACKGROUND", ClassKindReader::Skylight},
    {"RAPIDRTRENDERENVIRONMENT", ClassKindReader::IblBackground},
    {"IBL_BACKGROUND", ClassKindReader::IblBackground},
    {"DATALINK", ClassKindReader::DataLink},
    {"DATATABLE", ClassKindReader::DataTable},
    {"ACDBDATATABLE", ClassKindReader::DataTable},
    {"CONTEXTDATAMANAGER", ClassKindReader::ContextDataManager},
    {"ACDBVIEWREP", ClassKindReader::ViewRep},
    {"ACDBVIEWREPMODELSPACESOURCE", ClassKindReader::ViewRepSource},
    {"ACDBVIEWREPSOURCEMGR", ClassKindReader::ViewRepSourceManager},
    {"ACDBVIEWREPSTANDARD", ClassKindReader::ViewRepStandard},
    {"ACDBVIEWREPORIENTATION", ClassKindReader::ViewRepOrientation},
    {"ACDBVIEWREPSECTIONDEFINITION", ClassKindReader::ViewRepSection},
    {"ACDBSYMODELSPACEVIEWSELSET", ClassKindReader::ViewSelectionSet},
    {"ACDBVIEWREPORIENTATIONDEF", ClassKindReader::ViewRepOrientationDef},
    {"DETAILVIEWSTYLE", ClassKindReader::DetailViewStyle},
    {"ACDBDETAILVIEWSTYLE", ClassKindReader::DetailViewStyle},
    {"SECTIONVIEWSTYLE", ClassKindReader::SectionViewStyle},
    {"ACDBSECTIONVIEWSTYLE", ClassKindReader::SectionViewStyle},
    {"POINTCLOUDDEF", ClassKindReader::PointCloudDef},
    {"ACDBPOINTCLOUDDEF", ClassKindReader::PointCloudDef},
    {"POINTCLOUDDEFEX", ClassKindReader::PointCloudDefEx},
    {"ACDBPOINTCLOUDDEFEX", ClassKindReader::PointCloudDefEx},
    {"ACDBPOINTCLOUDDEF_EX", ClassKindReader::PointCloudDefEx},
    {"POINTCLOUDDEF_REACTOR", ClassKindReader::PointCloudReactor},
    {"ACDBPOINTCLOUDDEF_REACTOR", ClassKindReader::PointCloudReactor},
    {"POINTCLOUDDEF_REACTOR_EX", ClassKindReader::PointCloudReactorEx},
    {"ACDBPOINTCLOUDDEF_REACTOR_EX", ClassKindReader::PointCloudReactorEx},
    {"POINTCLOUDCOLORMAP", ClassKindReader::PointCloudColorMap},
    {"ACDBPOINTCLOUDCOLORMAP", ClassKindReader::PointCloudColorMap},
    {"NAVISWORKSMODELDEF", ClassKindReader::Navisworks},
    {"COORDINATION_MODEL_DEFINITION", ClassKindReader::Navisworks},
    {"MOTIONPATH", ClassKindReader::MotionPath},
    {"ACDBMOTIONPATH", ClassKindReader::MotionPath},
    {"CURVEPATH", ClassKindReader::CurvePath},
    {"ACDBCURVEPATH", ClassKindReader::CurvePath},
    {"POINTPATH", ClassKindReader::PointPath},
    {"ACDBPOINTPATH", ClassKindReader::PointPath},
    {"SPATIAL_INDEX", ClassKindReader::SpatialIndex},
    {"PARTIAL_VIEWING_INDEX", ClassKindReader::PartialViewingIndex},
    {"LAYERFILTER", ClassKindReader::LayerFilter},
    {"SECTION_MANAGER", ClassKindReader::SectionManager},
    {"SECTION_SETTINGS", ClassKindReader::SectionSettings},
    {"TVDEVICEPROPERTIES", ClassKindReader::TvDevice},
    {"GEOMAPIMAGE", ClassKindReader::GeomapImage},
    {"VBA_PROJECT", ClassKindReader::VbaProject},
    {"ACMECOMMANDHISTORY", ClassKindReader::CommandHistory},
    {"ACMESCOPE", ClassKindReader::Scope},
    {"ACMESTATEMGR", ClassKindReader::StateManager},
    {"CSACDOCUMENTOPTIONS", ClassKindReader::DocumentOptions},
};

// Compares exactly, so a caller that wants to accept any case has to pass the name in upper case.
// The result points into the constant table and stays valid; null means the name is not listed.
const ClassNameRow* find_class_name_row(std::string_view upper) {
  for (const ClassNameRow& r : kClassNameRows)
    if (r.name == upper) return &r;
  return nullptr;
}

// Changes only the letters a to z and leaves other bytes alone, so the result does not depend on
// the locale.
std::string ascii_upper_copy(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

// Tells whether the record contained this subclass marker at all, even if no values followed it.
bool ClassObjectFrame::has_marker(std::string_view m) const {
  return std::find(markers.begin(), markers.end(), m) != markers.end();
}

// Reads up to the next code 0 and gives that pair back to the stream, so the caller finds the
// start of the next record. If the file ends first, what was gathered so far is returned without
// an error.
Result<ClassObjectFrame> collect_class_object_frame(SectionReader& sr, bool keep_raw) {
  ClassObjectFrame f;
  // Stays empty until the first 100, so values before it are filed under an empty marker.
  std::string subclass;
  // The frame is read pair by pair here, not by the frame reader: every pair is kept as read,
  // the reactor and dictionary groups included, and the frame reader takes a group whole.
  std::optional<std::string> group;
  // A flag of its own is needed because an owner handle can be 0: testing the owner for 0 would
  // let a later 330 take its place.
  bool owner_taken = false;
  for (;;) {
    auto next = sr.stream.read_pair();
    if (!next) return std::unexpected(next.error());
    if (!*next) break;
    DxfCodePair& p = **next;
    if (p.code == 0) {
      sr.stream.push_back(std::move(p));
      return f;
    }
    // Has to be worked out before the switch, which changes the handle and the owner flag it
    // tests. Handle and owner are left out of the raw pairs because the stored record has members
    // for them. The value is copied, since it is moved into the queues further down.
    const bool frame_pair = (p.code == 5 && f.handle == 0) || (p.code == 330 && !group && !owner_taken);
    if (keep_raw && !frame_pair) f.raw_pairs.emplace_back(p.code, p.value);
    switch (p.code) {
      case 5:
        // Only the first nonzero handle is the record's. Later 5s fall through to the queues,
        // where the light list and the model space source look for them.
        if (f.handle == 0) {
          f.handle = parse_handle(p.value);
          continue;
        }
        break;
      case 100:
        subclass = p.value;
        // A marker that comes again is listed once, and its values join the same queues as before.
        if (!f.has_marker(subclass)) f.markers.push_back(subclass);
        continue;
      case 102:
        // A closing brace or an empty text ends the group, anything else opens one. The group
        // decides below whether a 330 or 360 belongs to the frame or to the data.
        if (p.value.empty() || p.value == "}") group.reset();
        else group = p.value;
        continue;
      case 330:
        if (group && *group == "{ACAD_REACTORS") {
          f.reactors.push_back(parse_handle(p.value));
          continue;
        }
        // The first 330 outside a group is the owner; those after it are data, such as the handle
        // lists of the payloads.
        if (!group && !owner_taken) {
          f.owner = parse_handle(p.value);
          owner_taken = true;
          continue;
        }
        break;
      case 360:
        if (group && *group == "{ACAD_XDICTIONARY") {
          f.xdictionary_handle = parse_handle(p.value);
          continue;
        }
        break;
      default: break;
    }
    // Reached only by pairs that the switch did not claim. They are pushed in reading order, which
    // the payload readers count on.
    f.values.push(subclass, p.code, std::move(p.value));
  }
  return f;
}

// Does not change the case, so a lower-case name is turned down here although
// read_class_object_payload would find it.
bool is_class_object_record_name(std::string_view name) {
  // Exact names only; PERSUBENTMGR and its long form go to the associative reader first.
  return find_class_name_row(name) != nullptr;
}

// Unlike the check above, this one accepts the names in any mix of upper and lower case.
bool is_dgn_linestyle_record_name(std::string_view name) {
  const std::string u = ascii_upper_copy(name);
  return u == "LSDEFINITION" || u == "LSSYMBOLCOMPONENT" || u == "LSCOMPOUNDCOMPONENT" ||
         u == "LSSTROKEPATTERNCOMPONENT" || u == "LSPOINTCOMPONENT" || u == "LSINTERNALCOMPONENT";
}

Result<o::ClassObjectData> read_class_object_payload(std::string_view record_name, ClassObjectFrame& frame,
                                                   std::uint8_t release) {
  // A name that is not in the table gives an empty payload, not an error. The payload readers use
  // up the frame's queues, so this can be called only once for each frame.
  const ClassNameRow* row = find_class_name_row(ascii_upper_copy(record_name));
  if (row == nullptr) return o::ClassObjectData{};
  Q& q = frame.values;
  switch (row->kind) {
    case ClassKindReader::Sun: return o::ClassObjectData{read_sun_kind(q)};
    case ClassKindReader::SunStudy: return o::ClassObjectData{read_sun_study_kind(q)};
    case ClassKindReader::LightList: return o::ClassObjectData{read_light_list_kind(q)};
    // This record consists of the common part alone, read as kind 0, which is the only one that
    // looks for the predefined flag.
    case ClassKindReader::RenderSettings: {
      o::RenderSettings v;
      v.common = read_render_settings_common(q, 0, release);
      return o::ClassObjectData{std::move(v)};
    }
    case ClassKindReader::MentalRay: return o::ClassObjectData{read_mental_ray_kind(q, release)};
    case ClassKindReader::RapidRtSettings: return o::ClassObjectData{read_rapid_rt_settings_kind(q, release)};
    case ClassKindReader::RenderEnvironment: return o::ClassObjectData{read_render_environment_kind(q)};
    case ClassKindReader::RenderGlobal: return o::ClassObjectData{read_render_global_kind(q)};
    case ClassKindReader::RenderEntry: return o::ClassObjectData{read_render_entry_kind(q)};
    case ClassKindReader::SolidBackground: return o::ClassObjectData{read_solid_background_kind(q)};
    case ClassKindReader::GradientBackground: return o::ClassObjectData{read_gradient_background_kind(q)};
    case ClassKindReader::ImageBackground: return o::ClassObjectData{read_image_background_kind(q)};
    case ClassKindReader::GroundPlane: return o::ClassObjectData{read_ground_plane_kind(q)};
    case ClassKindReader::Skylight: return o::ClassObjectData{read_skylight_kind(q)};
    case ClassKindReader::IblBackground: return o::ClassObjectData{read_ibl_background_kind(q)};
    case ClassKindReader::DataLink: return o::ClassObjectData{read_data_link_kind(q)};
    case ClassKindReader::DataTable: {
      auto t = read_data_table_kind(q, frame);
      // The error is passed on untouched, so the caller can choose between failing and keeping the
      // pairs.
      if (!t) return std::unexpected(t.error());
      return o::ClassObjectData{std::move(*t)};
    }
    case ClassKindReader::ContextDataManager: return o::ClassObjectData{read_context_data_manager_kind(q)};
    case ClassKindReader::ViewRep: return o::ClassObjectData{read_view_rep_kind(q)};
    case ClassKindReader::ViewRepSource: return o::ClassObjectData{read_view_rep_source_kind(q)};
    case ClassKindReader::ViewRepSourceManager: return o::ClassObjectData{read_view_rep_source_manager_kind(q)};
    case ClassKindReader::ViewRepStandard: return o::ClassObjectData{read_view_rep_standard_kind(q)};
    case ClassKindReader::ViewRepOrientation: return o::ClassObjectData{read_view_rep_orientation_kind(q)};
    case ClassKindReader::ViewRepSection: return o::ClassObjectData{read_view_rep_section_kind(q)};
    case ClassKindReader::ViewSelectionSet: return o::ClassObjectData{read_view_selection_set_kind(q)};
    // A payload without fields: the kind is recorded and the values in the queues are not looked
    // at. The last four cases of this switch do the same.
    case ClassKindReader::ViewRepOrientationDef: return o::ClassObjectData{o::ViewRepOrientationDef{}};
    case ClassKindReader::DetailViewStyle: return o::ClassObjectData{read_detail_view_style_kind(q)};
    case ClassKindReader::SectionViewStyle: return o::ClassObjectData{read_section_view_style_kind(q)};
    case ClassKindReader::PointCloudDef:
      return o::ClassObjectData{o::PointCloudDef{read_point_cloud_definition(q, "AcDbPointCloudDef")}};
    case ClassKindReader::PointCloudDefEx:
      return o::ClassObjectData{o::PointCloudDefEx{read_point_cloud_definition(q, "AcDbPointCloudDefEx")}};
    case ClassKindReader::PointCloudReactor:
      return o::ClassObjectData{o::PointCloudDefReactor{q.take_i32("AcDbPointCloudDefReactor", 90)}};
    case ClassKindReader::PointCloudReactorEx:
      return o::ClassObjectData{o::PointCloudDefReactorEx{q.take_i32("AcDbPointCloudDefReactorEx", 90)}};
    case ClassKindReader::PointCloudColorMap: return o::ClassObjectData{read_point_cloud_color_map_kind(q)};
    case ClassKindReader::Navisworks: return o::ClassObjectData{read_navisworks_kind(q)};
    case ClassKindReader::MotionPath: return o::ClassObjectData{read_motion_path_kind(q)};
    case ClassKindReader::CurvePath: return o::ClassObjectData{read_curve_path_kind(q)};
    case ClassKindReader::PointPath: return o::ClassObjectData{read_point_path_kind(q)};
    // Returned without wrapping, since this reader already gives back the variant.
    case ClassKindReader::SpatialIndex: return read_spatial_index_kind(q, frame);
    case ClassKindReader::PartialViewingIndex: return o::ClassObjectData{read_partial_viewing_index_kind(q)};
    case ClassKindReader::LayerFilter: return o::ClassObjectData{read_layer_filter_kind(q)};
    case ClassKindReader::SectionManager: return o::ClassObjectData{read_section_manager_kind(q)};
    case ClassKindReader::SectionSettings: return o::ClassObjectData{read_section_settings_kind(q)};
    case ClassKindReader::TvDevice: return o::ClassObjectData{read_tv_device_kind(q)};
    case ClassKindReader::GeomapImage: return o::ClassObjectData{read_geomap_image_kind(q)};
    case ClassKindReader::VbaProject: return o::ClassObjectData{read_vba_project_kind(q)};
    case ClassKindReader::CommandHistory: return o::ClassObjectData{o::CommandHistory{}};
    case ClassKindReader::Scope: return o::ClassObjectData{o::Scope{}};
    case ClassKindReader::StateManager: return o::ClassObjectData{o::StateManager{}};
    case ClassKindReader::DocumentOptions: return o::ClassObjectData{o::DocumentOptions{}};
  }
  return o::ClassObjectData{};
}

// Reads one object without a document at hand: no raw pairs are collected, and a data table that
// does not read is returned as an error. read_class_object_record below stores such a table
// instead.
Result<o::ClassObject> read_class_object(SectionReader& sr, std::string_view record_name, std::uint8_t release) {
  auto frame = collect_class_object_frame(sr);
  if (!frame) return std::unexpected(frame.error());
  auto payload = read_class_object_payload(record_name, *frame, release);
  if (!payload) return std::unexpected(payload.error());
  o::ClassObject obj;
  obj.handle = frame->handle;
  obj.owner = frame->owner;
  // Reactors and payload are moved out, which leaves the frame used up; the payload reader has to
  // be done with it by now.
  obj.reactors = std::move(frame->reactors);
  obj.xdictionary_handle = frame->xdictionary_handle;
  obj.data = std::move(*payload);
  return obj;
}

namespace {

// The record kept under its name with its pairs, as an unknown object is.
objects::StoredRecordObject class_record_kept_raw(ClassObjectFrame& frame, const ObjectReadInput& in) {
  // The local variable hides the namespace alias of the same name, which is why the type is
  // written with objects:: in full.
  objects::StoredRecordObject o;
  o.dxf_name = std::string(in.record_name);
  o.dxf_version = static_cast<DxfVersion>(in.dxf_version);
  o.handle = frame.handle;
  o.owner = frame.owner;
  o.pairs = std::move(frame.raw_pairs);
  return o;
}

}  // namespace

ObjectReadResult read_class_object_record(SectionReader& sr, const ObjectReadInput& in) {
  // Only a data table can fail to read; its pairs are kept to store it unknown then.
  const ClassNameRow* row = find_class_name_row(ascii_upper_copy(in.record_name));
  // Keeping raw pairs means copying each value, so it is asked for only where the copy can be
  // needed.
  auto frame = collect_class_object_frame(sr, row != nullptr && row->kind == ClassKindReader::DataTable);
  if (!frame) return std::unexpected(frame.error());
  auto payload = read_class_object_payload(in.record_name, *frame, in.dxf_version);
  // A table that does not read is no error for the file: a notification is raised, and the record
  // is stored under its name with the pairs it had. Only errors from reading the stream itself are
  // returned.
  if (!payload) {
    in.doc.notifications.push(NotificationKind::Error,
                              msg::object_kept_as_pairs(in.record_name, payload.error().message()));
    return boxed_object(class_record_kept_raw(*frame, in));
  }
  o::ClassObject obj;
  obj.handle = frame->handle;
  obj.owner = frame->owner;
  obj.reactors = std::move(frame->reactors);
  obj.xdictionary_handle = frame->xdictionary_handle;
  obj.data = std::move(*payload);
  // A section view style also sets the document's section view settings, so with several styles
  // the one read last stands. This has to happen before the object is moved into its box.
  if (const auto* style = std::get_if<o::SectionViewStyle>(&obj.data.value))
    in.doc.section_view_settings = o::SectionViewSettings::from_style(*style);
  return boxed_object(std::move(obj));
}

// The linestyle records have their own reader; here its result is only boxed or its error passed
// on.
ObjectReadResult read_dgn_linestyle_record(SectionReader& sr, const ObjectReadInput& in) {
  auto obj = read_dgn_linestyle_object(sr, in.record_name);
  if (!obj) return std::unexpected(obj.error());
  return boxed_object(std::move(*obj));
}

}  // namespace drevanto::io::dxf::reader
