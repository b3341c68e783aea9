/*
 * Keeps the page-setup values in one plain struct that both object kinds embed, so code for those
 * groups can serve a stand-alone setup and a layout alike. Both kinds derive from ObjectKind,
 * which gives them their tag and a clone() that runs the copy constructor. The static make
 * functions set a plot type, while plain construction leaves it at 0. Handles refer to other
 * objects by number and do not own them.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "objects/object.hpp"
#include "types/geometry.hpp"

namespace drevanto::objects {

// The page-setup values written as the plot-settings groups (DXF group in the comment).
struct PlotSettingsData {
  std::string page_setup_name;        // 1
  std::string printer_config_name;    // 2
  std::string paper_size_name;        // 4
  std::string plot_view_name;         // 6
  std::string current_style_sheet;    // 7
  double margin_left = 0.0;           // 40
  double margin_bottom = 0.0;         // 41
  double margin_right = 0.0;          // 42
  double margin_top = 0.0;            // 43
  double paper_width = 0.0;           // 44
  double paper_height = 0.0;          // 45
  Vector2 plot_origin;                // 46, 47
  Vector2 window_lower_left;          // 48, 49
  Vector2 window_upper_right;         // 140, 141
  // Both halves of the ratio start at one, so an untouched setup has the ratio 1:1 rather than an
  // undefined 0:0.
  double scale_numerator = 1.0;       // 142
  double scale_denominator = 1.0;     // 143
  double scale_factor = 1.0;          // 147
  Vector2 paper_image_origin;         // 148, 149
  std::int16_t flags = 0;             // 70
  std::int16_t paper_units = 0;       // 72
  std::int16_t rotation = 0;          // 73
  std::int16_t plot_type = 0;         // 74
  std::int16_t standard_scale_type = 0;  // 75
  std::int16_t shade_plot_mode = 0;   // 76
  std::int16_t shade_plot_resolution_level = 0;  // 77
  std::int16_t shade_plot_custom_dpi = 300;      // 78
  Handle shade_plot_handle = kNoHandle;          // 333
  // Goes with plot_view_name: when one changes, the other has to follow, or name and handle mean
  // different views.
  Handle plot_view_handle = kNoHandle;           // DWG: the view the name was taken from
};

struct PlotSettings final : ObjectKind<PlotSettings, ObjectType::PlotSettings> {
  PlotSettingsData plot;
  std::vector<Handle> handles;

  // Plot type 4, resolution level 2, custom resolution 300, scales 1.
  static PlotSettings make(std::string page_setup_name);
};

struct Layout final : ObjectKind<Layout, ObjectType::Layout> {
  // While raw_plot_pairs holds a value, edits here do not reach the written groups; reset it first
  // if they should.
  PlotSettingsData plot;
  std::string name;                     // 1 (AcDbLayout)
  // Groups 1, 70 and 76 also occur among the plot-settings values, so the number alone does not
  // pick the field: a reader must know which part of the record it is in.
  std::int16_t layout_flags = 0;        // 70
  std::int16_t tab_order = 0;           // 71
  Vector2 limits_min;                   // 10
  Vector2 limits_max;                   // 11
  Vector3 insertion_base;               // 12
  Vector3 extents_min;                  // 14
  Vector3 extents_max{12.0, 9.0, 0.0};  // 15
  double elevation = 0.0;               // 146
  Vector3 ucs_origin;                   // 13
  Vector3 ucs_x_axis{1.0, 0.0, 0.0};    // 16
  Vector3 ucs_y_axis{0.0, 1.0, 0.0};    // 17
  std::int16_t ucs_ortho_type = 0;      // 76
  Handle block_record_handle = kNoHandle;  // 330
  Handle viewport_handle = kNoHandle;      // 331
  Handle ucs_handle = kNoHandle;           // 345
  Handle base_ucs_handle = kNoHandle;      // 346
  std::vector<Handle> viewport_handles;
  std::vector<Handle> handles;
  // When present the writer writes these pairs in place of the plot-settings groups.
  std::optional<std::vector<std::pair<std::int32_t, std::string>>> raw_plot_pairs;

  // Plot type 5, resolution level 0, custom resolution 300, scales 1, extents up to (12, 9, 0).
  static Layout make(std::string name);
};

}  // namespace drevanto::objects
