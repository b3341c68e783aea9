#include "io/dwg/dwg_stream_readers/object_reader/objects/mlinestyle.hpp"

namespace drevanto::io::dwg {

MLineStyleData read_mlinestyle(DwgMergedReader& reader, DxfVersion release) {
  MLineStyleData out;
  DwgBitReader& main = reader.main();
  out.name = reader.read_variable_text();
  out.description = reader.read_variable_text();
  out.flags = main.read_bit_short();
  out.fill_color = reader.read_cm_color_with_names().color;
  out.start_angle = main.read_bit_double();
  out.end_angle = main.read_bit_double();
  // One raw byte: at most 255 elements, so the count needs no budget check; a short record reads
  // zeros and fails after the body.
  const std::uint8_t count = main.read_byte();
  out.elements.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    MLineStyleElementData e;
    e.offset = main.read_bit_double();
    e.color = reader.read_cm_color_with_names().color;
    if (release >= DxfVersion::AC1032) {
      e.linetype_handle = reader.read_handle();
    } else {
      e.linetype_index = main.read_bit_short();
    }
    out.elements.push_back(e);
  }
  return out;
}

}  // namespace drevanto::io::dwg
