#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/tables/table_records.hpp"

namespace drevanto::io::dwg {

TextStyleBody read_text_style(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  TextStyleBody out;
  out.name = t(r);
  out.xref_dependent = read_table_entry_flags(r, version).xref_dependent();
  // The shape-file bit comes first: every style of a shape file (empty name, .shx font) has it.
  out.shape_file = b(r);
  out.vertical = b(r);
  out.fixed_height = bd(r);
  out.width_factor = bd(r);
  out.oblique_angle = bd(r);
  out.generation = rc(r);
  out.last_height = bd(r);
  out.font_name = t(r);
  out.big_font_name = t(r);
  out.xref_block_handle = h(r);
  return out;
}

}  // namespace drevanto::io::dwg
