// Typed values and the table and content formats shared by TABLECONTENT, ACAD_TABLE and FIELD.
#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_readers/object_reader/entities/table_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"
#include "types/utf8.hpp"

namespace drevanto::io::dwg {

using namespace fields;

namespace {

// One bit among the allowed low bits, else 0.
std::uint32_t single_bit_or_zero(std::uint32_t v, std::uint32_t allowed_mask) {
  // Zero has no single bit and gives 0. With the mask 0x3FF, 4 stays 4, while 6 (two bits) and
  // 0x400 (outside the mask) give 0.
  return std::has_single_bit(v) && (v & allowed_mask) != 0 ? v : 0;
}

// Converts little-endian UTF-16 to UTF-8. An odd last byte belongs to no unit and is ignored.
std::string utf16le_text(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  const std::size_t units = bytes.size() / 2;
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t u = bytes[2 * i] | (char32_t{bytes[2 * i + 1]} << 8);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
      const char32_t v = bytes[2 * i + 2] | (char32_t{bytes[2 * i + 3]} << 8);
      if (v >= 0xDC00 && v <= 0xDFFF) {
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
        // increment then steps over the low half, which would otherwise be handled again as
        // unpaired.
        utf8::append(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
        ++i;
        continue;
      }
    }
    utf8::append(out, u);  // an unpaired surrogate becomes U+FFFD
  }
  return out;
}

// -1, -2 and -3 in the low 16 bits: by layer, block, default; anything else explicit.
LineWeight line_weight_from_low16(std::int32_t word) {
  // Drops the upper half, so 0x0000FFFF and 0xFFFFFFFF both become -1, by layer.
  return table_line_weight_from_bs(static_cast<std::int16_t>(static_cast<std::uint16_t>(word & 0xFFFF)));
}

}  // namespace

LineWeight table_line_weight_from_bs(std::int16_t value) {
  switch (value) {
    case -1: return LineWeight::by_layer();
    case -2: return LineWeight::by_block();
    case -3: return LineWeight::default_weight();
    default: return LineWeight::value(value);
  }
}

// The stored length counts bytes, not characters. Before AC21 the bytes are in a legacy code page
// and lose one trailing zero if present; from AC21 on they are UTF-16.
std::string read_value_string(DwgMergedReader& r, DwgVersion family) {
  const std::int64_t n = list_count(r, bl(r), ItemBits{8, 0, 0});
  const std::vector<std::uint8_t> raw = bytes(r, static_cast<std::uint64_t>(n));
  std::span<const std::uint8_t> kept(raw.data(), std::min<std::size_t>(static_cast<std::size_t>(n), raw.size()));
  if (family < DwgVersion::AC21) {
    if (!kept.empty() && kept.back() == 0) kept = kept.first(kept.size() - 1);
    return r.main().decode_legacy_text(kept);
  }
  // Leaves out the last two bytes, the place of the terminator, without looking at them, and
  // rounds down to whole units. A length of 10 gives 8 bytes or four units, 7 gives 4 bytes, and
  // anything below 2 gives an empty string.
  const std::size_t take = n < 2 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n - 2), raw.size());
  return utf16le_text(std::span<const std::uint8_t>(raw.data(), take & ~std::size_t{1}));
}

FieldValue read_field_value(DwgMergedReader& r, DwgVersion family, bool keep_general) {
  FieldValue v;
  const bool r2007 = family >= DwgVersion::AC21;
  if (r2007) v.format_flags = static_cast<std::uint32_t>(bl(r));
  v.raw_data_type = static_cast<std::uint32_t>(bl(r));
  // With keep_general false, 512 becomes 0 and is read as a BL number, and 516 becomes 4 and is
  // read as a string. With it true, 512 is read as a string and 516 matches no case.
  const std::uint32_t effective = keep_general ? v.raw_data_type : (v.raw_data_type & ~512u);
  v.value_type = single_bit_or_zero(effective, 0x3FF);
  // From AC21 on, bit 1 of the format flags means that no value is stored; the unit and string
  // fields after it are still read.
  if (!r2007 || (v.format_flags & 1) == 0) {
    // Switches on the whole word, not on value_type, so a combination of bits reads no value.
    switch (effective) {
      case 0:
      case 1: v.number = static_cast<double>(bl(r)); break;
      case 2: v.number = bd(r); break;
      case 4:
      case 512: v.text = read_value_string(r, family); break;
      case 8: {
        const std::int32_t size = bl(r);
        // The stated size is kept even when negative or larger than the record allows; only the
        // bounded count n is used for reading.
        if (size != 0) v.rare_mut().data_size = size;
        if (size >= 1) {
          const std::int64_t n = list_count(r, size, ItemBits{8, 0, 0});
          v.rare_mut().data = bytes(r, static_cast<std::uint64_t>(n));
        }
        break;
      }
      case 16:
      case 32: {
        const std::int32_t size = bl(r);
        if (size != 0) v.rare_mut().data_size = size;
        // The size only tells whether a point is present. The type sets how much is read: two
        // doubles for 16, three for 32.
        if (size >= 1) {
          Vector3& p = v.rare_mut().point;
          p.x = rd(r);
          p.y = rd(r);
          if (effective == 32) p.z = rd(r);
        }
        break;
      }
      case 64: v.rare_mut().handle = h(r); break;
      default: break;
    }
  }
  if (!r2007) return v;
  v.raw_unit_type = static_cast<std::uint32_t>(bl(r));
  v.unit_type = single_bit_or_zero(v.raw_unit_type, 0x3F);
  if (std::string format = t(r); !format.empty()) v.rare_mut().format_string = std::move(format);
  // Tests the raw word because 12 has two bits set and leaves unit_type at 0. For 12 no value
  // string is read, and reading one would take the text of the next field.
  if (v.raw_unit_type != 12) v.value_string = t(r);
  return v;
}

ContentFormat read_content_format(DwgMergedReader& r) {
  ContentFormat f;
  f.override_flags = static_cast<std::uint32_t>(bl(r));
  f.property_flags = static_cast<std::uint32_t>(bl(r));
  f.value_data_type = static_cast<std::uint32_t>(bl(r));
  f.value_unit_type = static_cast<std::uint32_t>(bl(r));
  f.value_format = t(r);
  f.rotation = bd(r);
  f.scale = bd(r);
  f.alignment = static_cast<std::uint32_t>(bl(r));
  f.color = r.read_cm_true_color();
  f.text_style = handle_if_set(h(r));
  f.text_height = bd(r);
  return f;
}

std::optional<TableFormat> read_table_format(DwgMergedReader& r) {
  // Read before the presence flag, so an absent format still uses up its style word.
  const auto style_word = static_cast<std::uint32_t>(bl(r));
  if (bs(r) == 0) return std::nullopt;
  TableFormat f;
  const std::uint8_t low = static_cast<std::uint8_t>(style_word & 0xFF);
  // Only the low byte counts, and values outside 2 to 5 fall back to 1: 0x0104 gives 4, 7 gives 1.
  f.style_type = low >= 2 && low <= 5 ? low : 1;
  f.property_override_flags = static_cast<std::uint32_t>(bl(r));
  f.merge_flags = static_cast<std::uint32_t>(bl(r));
  f.background_color = r.read_cm_true_color();
  // No fill flag is read; a by-block background stands for no fill.
  f.fill = f.background_color.kind() != Color::Kind::ByBlock;
  f.content_layout_flags = static_cast<std::uint32_t>(bl(r));
  f.content_format = read_content_format(r);
  f.margin_override_flags = static_cast<std::uint16_t>(bs(r));
  if (f.margin_override_flags & 1)
    for (double& m : f.margins) m = bd(r);
  // An entry holds at least its edge word.
  const std::int64_t entries = list_count(r, bl(r), ItemBits{least::kBL, 0, 0});
  for (std::int64_t i = 0; i < entries && !r.any_error(); ++i) {
    const auto edge = static_cast<std::uint32_t>(bl(r));
    // A rejected entry ends after its edge word, which is why the count is bounded by one BL per
    // entry. Reading on would take the next entry's data as this one's.
    if (!std::has_single_bit(edge) || edge > 32) continue;
    f.border_edges |= edge;
    TableBorder b;
    b.override_flags = static_cast<std::uint32_t>(bl(r));
    b.border_type = (bl(r) & 0xFFFF) == 2 ? 2 : 1;
    b.color = r.read_cm_true_color();
    b.line_weight = line_weight_from_low16(bl(r));
    b.line_type = handle_if_set(h(r));
    b.invisible = bl(r) != 0;
    b.spacing = bd(r);
    // Edges 1, 2, 4 and 8 go to slots 0 to 3; 16 and 32 go to the extra list with their edge. A
    // repeated low edge overwrites its slot, while a repeated high one is appended again.
    if (edge <= 8)
      f.borders[static_cast<std::size_t>(std::countr_zero(edge))] = b;
    else
      f.extra_borders.emplace_back(edge, b);
  }
  return f;
}

}  // namespace drevanto::io::dwg
