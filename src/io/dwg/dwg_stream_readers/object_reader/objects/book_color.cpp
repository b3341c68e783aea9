/*
 * Decodes a colour record: an index, then from AC1018 on a packed value and a flag byte saying
 * which of two names follow.
 */
#include "io/dwg/dwg_stream_readers/object_reader/objects/book_color.hpp"

namespace drevanto::io::dwg {

Color book_color_from_value(std::uint32_t value) {
  switch (value >> 24) {
    case 0xC0: return Color::by_layer();
    case 0xC1: return Color::by_block();
    case 0xC3: {
      const auto low = static_cast<std::uint8_t>(value);
      // 0xC3000005 gives index 5; 0xC3000000 gives by-block, not index 0.
      return low == 0 ? Color::by_block() : Color::index(low);
    }
    case 0xC8: return Color::no_color();
    default: return Color::from_true_color_value(value);
  }
}

BookColorData read_book_color(DwgMergedReader& reader) {
  BookColorData out;
  const std::int16_t index = reader.read_bit_short();
  // Older releases end the body here, so both names stay empty.
  if (reader.dxf_version() < DxfVersion::AC1018) {
    out.color = Color::from_index(index);
    return out;
  }
  const auto value = static_cast<std::uint32_t>(reader.main().read_bit_long());
  const std::uint8_t flags = reader.main().read_byte();
  // The name bits are independent; flags 2 reads the book name alone.
  if (flags & 1) out.color_name = reader.read_variable_text();
  if (flags & 2) out.book_name = reader.read_variable_text();
  out.color = book_color_from_value(value);
  return out;
}

}  // namespace drevanto::io::dwg
