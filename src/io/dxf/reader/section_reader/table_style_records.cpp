// TABLESTYLE: the three row cell styles, flags and margins, with the record's own pairs kept.
#include <array>
#include <optional>
#include <limits>
#include <utility>

#include "io/dxf/reader/section_reader/table_records.hpp"

namespace drevanto::io::dxf::reader {

namespace {

// Hexadecimal of at most 64 bits with an optional plus, not trimmed.
std::optional<Handle> table_style_handle(std::string_view t) {
  // At most one plus is dropped, so "+1F" gives 31. An empty text, a lone "+" and a text with a
  // blank or another foreign character give none, and the caller then keeps the handle it had.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  Handle v = 0;
  for (const char c : t) {
    unsigned d = 0;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    else return std::nullopt;
    // Tested before the shift, which would otherwise push the top digit out unnoticed. Sixteen
    // digits fit, a seventeenth fails, and leading zeros do not count against the limit.
    if (v > (std::numeric_limits<Handle>::max() >> 4)) return std::nullopt;
    v = (v << 4) | d;
  }
  return v;
}

std::optional<Color> table_style_true_color(const DxfCodePair& p) {
  // Accepts the colour written as a signed or as an unsigned 32-bit number. The top byte is
  // ignored: 16711680 gives red 255, green 0, blue 0, and -1 gives 255 for all three.
  if (!p.is_integer() || p.integer < std::numeric_limits<std::int32_t>::min() || p.integer >= (std::int64_t{1} << 32))
    return std::nullopt;
  const auto v = static_cast<std::uint32_t>(p.integer);
  return Color::true_color(static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                           static_cast<std::uint8_t>(v));
}

// Text and fill colours take the low byte of numbers above 256.
Color table_style_row_color(std::int16_t v) {
  // The number 256 itself is left alone, as it means by-layer. 257 becomes index 1, and 512
  // becomes 0 and so by-block.
  if (v > 256) v = static_cast<std::int16_t>(v % 256);
  if (v == 0) return Color::by_block();
  if (v == 256) return Color::by_layer();
  if (v > 0) return Color::index(static_cast<std::uint8_t>(v));
  // A negative number gives the index of its size, limited to 255: -7 gives 7 and -300 gives 255.
  // Widening to int first lets -32768 be negated without overflow.
  const int n = -static_cast<int>(v);
  return Color::index(static_cast<std::uint8_t>(n < 255 ? n : 255));
}

}  // namespace

// Starts from the "Standard" style and overwrites what the record supplies, so a missing or
// unreadable value keeps its default. Cell codes belong to the style opened by the latest code 7.
Result<objects::TableStyle> read_table_style_record(SectionReader& sr) {
  DxfStreamReader& s = sr.stream;
  objects::TableStyle t = objects::TableStyle::make("Standard");
  std::vector<std::pair<std::int32_t, std::string>> pairs;
  std::array<objects::TableCellStyle, 3> styles{};
  std::size_t style_count = 0;
  bool described = false;
  // The frame is read pair by pair here, not by the frame reader: every pair is kept as read,
  // the reactor and dictionary groups included, and the frame reader takes a group whole.
  bool in_xdictionary = false;
  // The extended data stays among the pairs, every application's; the last 1070 of
  // AcadAnnotative gives the flag.
  bool in_annotative = false;
  std::optional<std::int16_t> annotative_value;
  for (;;) {
    auto next = s.read_pair();
    if (!next) return Unexpected(next.error());
    if (!*next) break;
    DxfCodePair& p = **next;
    if (p.code == 0) {
      s.push_back(std::move(p));
      break;
    }
    // Stored before it is interpreted, so pairs with unknown codes or unreadable values are kept
    // as well. The closing code-0 pair is not part of the record and is not stored.
    pairs.emplace_back(p.code, p.value);
    // A code below 1000 is ordinary data and ends the extended data section.
    if (p.code < 1000) in_annotative = false;
    const auto i16 = p.as_int16();
    objects::TableCellStyle* cell = style_count > 0 ? &styles[style_count - 1] : nullptr;
    // Border codes address their border by the offset within the group.
    const auto border = [&](std::int32_t base) -> objects::TableCellBorder* {
      // The groups run over six codes each, so 276 is border 2 of the group starting at 274. The
      // result is null without an open cell style; the uses below come after that test.
      return cell != nullptr ? &cell->borders[static_cast<std::size_t>(p.code - base)] : nullptr;
    };
    switch (p.code) {
      case 102:
        // The closing 102 of a group has a different text and so clears the flag again.
        in_xdictionary = trim_unicode(p.value) == "{ACAD_XDICTIONARY";
        break;
      case 360:
        if (in_xdictionary) t.xdictionary_handle = parse_handle(p.value);
        break;
      case 5:
        if (const auto h = table_style_handle(p.value)) t.handle = *h;
        break;
      case 330:
        // The last readable 330 stands, so the owner replaces a reactor handle from a group before
        // it.
        if (const auto h = table_style_handle(p.value)) t.owner = *h;
        break;
      case 3:
        t.description = p.value;
        described = true;
        break;
      case 280:
        if (i16) {
          // Code 280 occurs in two roles, told apart by the description: before the code 3 pair it
          // is the version, after it the title switch.
          if (described) t.title_suppressed = *i16 != 0;
          else t.version = *i16;
        }
        break;
      case 281:
        if (i16) t.header_suppressed = *i16 != 0;
        break;
      case 70:
        if (i16) t.flow_direction = *i16 == 1 ? 1 : 0;
        break;
      case 71:
        if (i16) t.flags = *i16;
        break;
      case 40:
        if (p.is_real()) t.horizontal_margin = p.real;
        break;
      case 41:
        if (p.is_real()) t.vertical_margin = p.real;
        break;
      case 1001:
        in_annotative = p.value == "AcadAnnotative";
        break;
      case 1070:
        if (in_annotative && i16) annotative_value = *i16;
        break;
      case 7:
        // There is room for three row styles; a further 7 opens none and is kept just among the
        // raw pairs.
        if (style_count < styles.size()) {
          objects::TableCellStyle fresh;
          fresh.text_style_name = p.value;
          styles[style_count++] = std::move(fresh);
        }
        break;
      default:
        if (cell == nullptr) break;
        if (p.code == 1) {
          cell->format_string = p.value;
        } else if (p.code == 140) {
          if (p.is_real()) cell->text_height = p.real;
        } else if (p.code == 170) {
          // Values outside 1 to 9 become 5.
          if (i16) cell->alignment = *i16 >= 1 && *i16 <= 9 ? *i16 : 5;
        } else if (p.code == 62 || p.code == 63) {
          if (i16) (p.code == 62 ? cell->text_color : cell->fill_color) = table_style_row_color(*i16);
        } else if (p.code == 420 || p.code == 421) {
          // Writes the same colour as 62 or 63, so the later pair stands.
          if (const auto c = table_style_true_color(p)) (p.code == 420 ? cell->text_color : cell->fill_color) = *c;
        } else if (p.code == 90 || p.code == 91) {
          if (const auto v = p.as_int32()) (p.code == 90 ? cell->data_type : cell->unit_type) = *v;
        } else if (p.code == 283) {
          if (i16) cell->fill_enabled = *i16 != 0;
        } else if (p.code >= 274 && p.code <= 279) {
          if (i16) border(274)->line_weight = LineWeight::from_dxf_value(*i16);
        } else if (p.code >= 284 && p.code <= 289) {
          if (i16) border(284)->visible = *i16 != 0;
        } else if (p.code >= 64 && p.code <= 69) {
          if (i16) border(64)->color = Color::from_index(*i16);
        } else if (p.code >= 422 && p.code <= 427) {
          if (const auto c = table_style_true_color(p)) border(422)->color = *c;
        }
        break;
    }
  }
  if (annotative_value) t.annotative = *annotative_value != 0;
  // Only styles present in the record are moved over; the others keep those of the starting style.
  for (std::size_t i = 0; i < style_count; ++i) t.row_styles[i] = std::move(styles[i]);
  // The separate switches and the flag bits are merged first, then the switches are set from the
  // result, so both agree. Flags 2 with a set title switch give 3, and title and header are both
  // suppressed.
  if (t.title_suppressed) t.flags = static_cast<std::int16_t>(t.flags | 1);
  if (t.header_suppressed) t.flags = static_cast<std::int16_t>(t.flags | 2);
  t.title_suppressed = (t.flags & 1) != 0;
  t.header_suppressed = (t.flags & 2) != 0;
  t.raw_pairs = std::move(pairs);
  return t;
}

}  // namespace drevanto::io::dxf::reader
