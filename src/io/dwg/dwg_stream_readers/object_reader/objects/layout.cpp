/*
 * Decodes a LAYOUT body: the plot settings first, then the layout's own values, four fixed handles
 * and last the viewport handles. The viewport count is met among the numbers, ahead of the fixed
 * handles, so the record holds it until its list is due. Families before AC18 leave it at zero,
 * which skips the list.
 */
#include "io/dwg/dwg_stream_readers/object_reader/objects/layout.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

LayoutRecord read_layout(DwgMergedReader& reader, DwgVersion family) {
  LayoutRecord out;
  out.plot_settings = read_plot_settings_data(reader, family);
  DwgBitReader& main = reader.main();
  out.name = reader.read_variable_text();
  out.tab_order = main.read_bit_short();
  out.layout_flags = main.read_bit_short();
  out.ucs_origin = main.read_3bit_double();
  out.limits_min = main.read_2raw_double();
  out.limits_max = main.read_2raw_double();
  out.insertion_base = main.read_3bit_double();
  out.ucs_x_axis = main.read_3bit_double();
  out.ucs_y_axis = main.read_3bit_double();
  out.elevation = main.read_bit_double();
  out.ucs_ortho_type = main.read_bit_short();
  out.extents_min = main.read_3bit_double();
  out.extents_max = main.read_3bit_double();
  if (family >= DwgVersion::AC18) {
    out.viewport_count = static_cast<std::int32_t>(reader.validate_array_count(main.read_bit_long()));
  }
  out.block_record_handle = reader.read_handle();
  out.last_active_viewport_handle = reader.read_handle();
  out.base_ucs_handle = reader.read_handle();
  out.named_ucs_handle = reader.read_handle();
  if (out.viewport_count > 0) {
    // This second check measures the count against the handle stream. viewport_count keeps the
    // result of the first check.
    const std::int64_t count = validate_list_count(reader, out.viewport_count, {.handle = fields::least::kH});
    out.viewport_handles.reserve(static_cast<std::size_t>(count));
    reader.read_handles_into(out.viewport_handles, count);
  }
  return out;
}

}  // namespace drevanto::io::dwg
