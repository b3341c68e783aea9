#pragma once
#include <cstdint>
#include <string>

#include "io/dwg/dwg_stream_readers/merged_reader.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"
#include "types/geometry.hpp"

namespace drevanto::io::dwg {

// The body of a PLOTSETTINGS record, also the head of a LAYOUT body (DXF group in the comment).
struct PlotSettingsRecord {
  std::string page_setup_name;      // 1
  std::string printer_config_name;  // 2
  std::int16_t plot_layout_flags = 0;  // 70
  double left_margin = 0.0;         // 40
  double bottom_margin = 0.0;       // 41
  double right_margin = 0.0;        // 42
  double top_margin = 0.0;          // 43
  double paper_width = 0.0;         // 44
  double paper_height = 0.0;        // 45
  std::string paper_size;           // 4
  Vector2 plot_origin;              // 46, 47
  std::int16_t paper_units = 0;     // 72
  std::int16_t plot_rotation = 0;   // 73
  std::int16_t plot_type = 0;       // 74
  Vector2 window_min;               // 48, 49
  Vector2 window_max;               // 140, 141
  std::string plot_view_name;       // 6, stored up to R2000 only
  double real_world_units = 0.0;    // 142
  double drawing_units = 0.0;       // 143
  std::string style_sheet;          // 7
  std::int16_t scale_type = 0;      // 75
  double scale_factor = 0.0;        // 147
  Vector2 paper_image_origin;       // 148, 149
  std::int16_t shade_plot_mode = 0;        // 76, R2004 on
  std::int16_t shade_plot_resolution = 0;  // 77, R2004 on
  std::int16_t shade_plot_custom_dpi = 0;  // 78, R2004 on
  Handle plot_view_handle = kNoHandle;     // R2004 on
  Handle visual_style_handle = kNoHandle;  // R2007 on
};

PlotSettingsRecord read_plot_settings_data(DwgMergedReader& reader, DwgVersion family);

}  // namespace drevanto::io::dwg
