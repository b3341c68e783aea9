/*
 * Reads the plot settings body in stored order: each read starts at the bit where the one before
 * it ended, so moving or dropping one shifts what follows. The release family decides which of the
 * conditional fields exist; a field the family does not store keeps the default given in the
 * record struct.
 */
#include "io/dwg/dwg_stream_readers/object_reader/objects/plot_settings.hpp"

namespace drevanto::io::dwg {

PlotSettingsRecord read_plot_settings_data(DwgMergedReader& reader, DwgVersion family) {
  PlotSettingsRecord out;
  DwgBitReader& main = reader.main();
  out.page_setup_name = reader.read_variable_text();
  out.printer_config_name = reader.read_variable_text();
  out.plot_layout_flags = main.read_bit_short();
  out.left_margin = main.read_bit_double();
  out.bottom_margin = main.read_bit_double();
  out.right_margin = main.read_bit_double();
  out.top_margin = main.read_bit_double();
  out.paper_width = main.read_bit_double();
  out.paper_height = main.read_bit_double();
  out.paper_size = reader.read_variable_text();
  out.plot_origin = main.read_2bit_double();
  out.paper_units = main.read_bit_short();
  out.plot_rotation = main.read_bit_short();
  out.plot_type = main.read_bit_short();
  out.window_min = main.read_2bit_double();
  out.window_max = main.read_2bit_double();
  // These two families store the view by name; from AC18 a handle is read further down instead,
  // and this string stays empty.
  if (family == DwgVersion::AC12 || family == DwgVersion::AC15) out.plot_view_name = reader.read_variable_text();
  out.real_world_units = main.read_bit_double();
  out.drawing_units = main.read_bit_double();
  out.style_sheet = reader.read_variable_text();
  out.scale_type = main.read_bit_short();
  out.scale_factor = main.read_bit_double();
  out.paper_image_origin = main.read_2bit_double();
  if (family >= DwgVersion::AC18) {
    out.shade_plot_mode = main.read_bit_short();
    out.shade_plot_resolution = main.read_bit_short();
    out.shade_plot_custom_dpi = main.read_bit_short();
    out.plot_view_handle = reader.read_handle();
  }
  // AC21 on reads two handles, the plot view first and the visual style second; swapping the reads
  // would exchange their targets.
  if (family >= DwgVersion::AC21) out.visual_style_handle = reader.read_handle();
  return out;
}

}  // namespace drevanto::io::dwg
