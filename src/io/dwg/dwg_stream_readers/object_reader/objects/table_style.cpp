/*
 * Decodes a table style from one of two layouts. Before AC24 the record holds the data, title and
 * header rows directly; from AC24 on it holds named cell styles, from which the same rows and
 * margins are derived. Both routes fill `row_styles` and bring the suppress flags into line with
 * the flag word, so users of the result need not know which layout was read.
 */
#include "io/dwg/dwg_stream_readers/object_reader/objects/table_style.hpp"

#include <algorithm>
#include <bit>

#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/cell_style.hpp"

namespace drevanto::io::dwg {

using namespace fields;

namespace {

constexpr std::int64_t kMostCellStyles = 64;

// Values outside 1 to 9 become 5, so 0 and 12 both give 5 while 9 is kept.
std::int16_t alignment_or_default(std::int64_t v) { return v >= 1 && v <= 9 ? static_cast<std::int16_t>(v) : 5; }

// Works on the low 16 bits so that a sign-extended short still matches: -1 arrives as 0xFFFFFFFF,
// is masked to 0xFFFF and means by layer. Other words, such as 25, are taken as the weight itself.
LineWeight weight_from_low16(std::int32_t word) {
  switch (static_cast<std::uint16_t>(word & 0xFFFF)) {
    case 0xFFFF: return LineWeight::by_layer();
    case 0xFFFE: return LineWeight::by_block();
    case 0xFFFD: return LineWeight::default_weight();
    default: return LineWeight::value(static_cast<std::int16_t>(static_cast<std::uint16_t>(word & 0xFFFF)));
  }
}

// Bits 0 and 1 of the flag word and the two suppress flags say the same thing: either sets both.
void merge_suppress_flags(objects::TableStyle& t) {
  t.title_suppressed = (t.flags & 1) != 0 || t.title_suppressed;
  t.header_suppressed = (t.flags & 2) != 0 || t.header_suppressed;
  // Both members must be settled before the word is rebuilt from them. With flags 1 and a stored
  // header flag, both members end up true and the word becomes 3.
  t.flags = static_cast<std::int16_t>((t.flags & ~3) | (t.title_suppressed ? 1 : 0) | (t.header_suppressed ? 2 : 0));
}

constexpr std::uint32_t kNotDxfFlagBit = 8;

// The margins of a cell style that stores them (its margin flag set): the second horizontal, the
// first vertical.
void take_margins(objects::TableStyle& t, const objects::NamedTableCellStyle& c) {
  if (c.margin_overrides == 0) return;
  t.horizontal_margin = c.margins[1];
  t.vertical_margin = c.margins[0];
}

}  // namespace

objects::TableCellStyle read_row_cell_style(DwgMergedReader& r, DwgVersion family) {
  objects::TableCellStyle s;
  const Handle style = h(r);
  // A zero handle leaves the optional as it was constructed.
  if (style != 0) s.text_style_handle = style;
  s.text_height = bd(r);
  s.alignment = alignment_or_default(bs(r));
  s.text_color = r.read_cm_true_color();
  s.fill_color = r.read_cm_true_color();
  s.fill_enabled = b(r);
  for (auto& border : s.borders) {
    border.line_weight = weight_from_low16(bs(r));
    border.visible = b(r);
    border.color = r.read_cm_true_color();
  }
  // Only AC21 stores these three in the row itself; reading them for an older family would run
  // into the next row.
  if (family == DwgVersion::AC21) {
    s.data_type = bl(r);
    s.unit_type = bl(r);
    s.format_string = t(r);
  }
  return s;
}

// Overwrites a row with the values of a named cell style; a zero text style handle clears the
// row's handle.
void row_style_from_cell_style(objects::TableCellStyle& row, const objects::NamedTableCellStyle& c) {
  row.data_type = static_cast<std::int32_t>(c.value_data_type);
  row.unit_type = static_cast<std::int32_t>(c.value_unit_type);
  row.format_string = c.value_format;
  row.alignment = alignment_or_default(c.alignment);
  row.text_color = c.content_color;
  row.text_style_handle = c.text_style_handle != 0 ? std::optional<Handle>(c.text_style_handle) : std::nullopt;
  row.text_height = c.text_height;
  // No background colour means no fill; the row then keeps its former fill colour and only the
  // switch goes off.
  if (c.background_color.kind() == Color::Kind::NoColor) {
    row.fill_enabled = false;
  } else {
    row.fill_color = c.background_color;
    row.fill_enabled = true;
  }
  for (const objects::CellStyleBorder& b : c.borders) {
    // Only a border naming exactly one edge is used. The bit position is the index: flag 4 goes to
    // border 2 and 32 to border 5, while 0, 3 and 64 are skipped.
    if (!std::has_single_bit(b.edge_flags) || b.edge_flags > 32) continue;
    auto& border = row.borders[static_cast<std::size_t>(std::countr_zero(b.edge_flags))];
    border.line_weight = b.line_weight;
    border.color = b.color;
    border.visible = b.visible;
    border.double_line_spacing = b.double_line_spacing;
    border.overrides = b.overrides;
    border.border_type = b.border_type;
  }
}

objects::TableStyle read_table_style(DwgMergedReader& r, DwgVersion family) {
  objects::TableStyle style = objects::TableStyle::make(std::string());
  // The names bind by reference, so writing to a row changes `style`. The order is data, title,
  // header.
  auto& [data_row, title_row, header_row] = style.row_styles;
  if (family < DwgVersion::AC24) {
    style.description = t(r);
    style.flow_direction = bs(r) == 1 ? 1 : 0;
    style.flags = bs(r);
    style.horizontal_margin = bd(r);
    style.vertical_margin = bd(r);
    style.title_suppressed = b(r);
    style.header_suppressed = b(r);
    data_row = read_row_cell_style(r, family);
    title_row = read_row_cell_style(r, family);
    header_row = read_row_cell_style(r, family);
    merge_suppress_flags(style);
    return style;
  }
  style.leading_byte = rc(r);
  style.description = t(r);
  style.raw_flags = static_cast<std::uint32_t>(bl(r));
  // Bit 8 of the word is none of the DXF flags: the CAD program writes them without it (the word
  // itself stays in `raw_flags`).
  style.flags = static_cast<std::int16_t>(style.raw_flags & 0xFFFF & ~kNotDxfFlagBit);
  merge_suppress_flags(style);
  style.flags_2 = static_cast<std::uint32_t>(bl(r));
  style.template_handle = h(r);
  const objects::NamedTableCellStyle& own = style.table_cell_style.emplace(read_named_cell_style(r));
  take_margins(style, own);
  // The table's own style serves as the data row until a "_DATA" style, if there is one, replaces
  // it below.
  row_style_from_cell_style(data_row, own);
  // At most 64 styles are read, however many the record counts.
  const std::int64_t n = std::min(array_count(r, bl(r)), kMostCellStyles);
  reserve_list(r, style.cell_styles, n);
  for (std::int64_t i = 0; i < n && !r.any_error(); ++i) {
    // The id needs its own statement: as arguments of one call, the two reads could run in either
    // order.
    const auto id = static_cast<std::uint32_t>(bl(r));
    style.cell_styles.emplace_back(id, read_named_cell_style(r));
  }
  // Names other than these three stay in the list without touching a row; if a name occurs twice,
  // the later style wins.
  for (const auto& [id, c] : style.cell_styles) {
    objects::TableCellStyle* row = c.name == "_DATA"     ? &data_row
                                   : c.name == "_HEADER" ? &header_row
                                   : c.name == "_TITLE"  ? &title_row
                                                         : nullptr;
    if (row != nullptr) row_style_from_cell_style(*row, c);
    // A table cell style that stores no margins has those of its data cells.
    if (row == &data_row && own.margin_overrides == 0) take_margins(style, c);
  }
  return style;
}

}  // namespace drevanto::io::dwg
