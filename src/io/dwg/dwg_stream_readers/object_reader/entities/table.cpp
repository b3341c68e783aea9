// The ACAD_TABLE body: the INSERT part, then linked table data (R2010+) or the older per-cell
// layout with its override blocks.
#include <bit>
#include <cstdint>
#include <limits>

#include "io/dwg/dwg_stream_readers/object_reader/entities/table_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"

namespace drevanto::io::dwg {

using namespace fields;

namespace {

// The older cell: BS, RC, B, B, BL, BL, BD, B and its handle.
constexpr ItemBits kOldCellLeast{least::kBS + least::kRC + 3 * least::kB + 2 * least::kBL + least::kBD, 0,
                                 least::kH};
// Least size of one block attribute: its number, text and handle. The sizes here are lower bounds
// for testing counts, not the real item lengths.
constexpr ItemBits kOldAttributeLeast{least::kBS, least::kT, least::kH};
constexpr ItemBits kBreakLeast{least::kBD3 + least::kBD + least::kBL, 0, 0};
constexpr ItemBits kRowRangeLeast{least::kBD3 + 2 * least::kBL, 0, 0};

// Bits 0 to 17 of a border override word, one value per set bit.
template <typename T, typename Read>
BorderOverrides<T> read_border_overrides(DwgMergedReader& r, Read read) {
  // Values are packed: flags 0x5 give two values, the second of them for bit 2. The flags are
  // therefore needed to tell which border a value belongs to. Bits from 18 up stay in the flags
  // but take no value from the stream.
  BorderOverrides<T> o;
  o.flags = static_cast<std::uint32_t>(bl(r));
  for (int bit = 0; bit < 18 && !r.any_error(); ++bit)
    if (o.flags & (1u << bit)) o.values.push_back(read());
  return o;
}

// The cell override block: a format with the older defaults, gated by the override word.
TableFormat read_cell_override(DwgMergedReader& r, std::uint16_t& virtual_edge) {
  TableFormat f;
  f.from_cell_override = true;
  f.content_layout_flags = 1;
  const auto flags = static_cast<std::uint32_t>(bl(r));
  f.property_override_flags = flags;
  // Maps override bits to merge flags: 0x1 to 0x10, 0x8 to 0x20, 0x10 to 0x40, 0x20 to 0x80, and
  // either of 0x2 and 0x4 to 0x200. An override word of 0xB gives 0x10 | 0x20 | 0x200 = 0x230.
  f.merge_flags = ((flags & 0x1) ? 0x10u : 0u) | ((flags & 0x8) ? 0x20u : 0u) | ((flags & 0x10) ? 0x40u : 0u) |
                  ((flags & 0x20) ? 0x80u : 0u) | ((flags & 0x6) ? 0x200u : 0u);
  // This byte has no override bit: it is read even when the override word is 0.
  virtual_edge = rc(r);
  ContentFormat& c = f.content_format;
  // The detour through a signed type extends the sign, so a stored -1 becomes 0xFFFFFFFF.
  if (flags & 0x1) c.alignment = static_cast<std::uint32_t>(static_cast<std::int32_t>(bs(r)));
  // The stored bit has the opposite sense of `fill`.
  if (flags & 0x2) f.fill = !b(r);
  if (flags & 0x4) f.background_color = cmc(r);
  if (flags & 0x8) c.color = cmc(r);
  if (flags & 0x10) c.text_style = handle_if_set(h(r));
  if (flags & 0x20) c.text_height = bd(r);
  // Per edge: colour bit, then the line-weight bit gating weight and visibility.
  constexpr std::uint32_t kColorBits[4] = {0x40, 0x80, 0x100, 0x200};
  constexpr std::uint32_t kWeightBits[4] = {0x400, 0x800, 0x1000, 0x2000};
  // Values are grouped by edge, not by property: flags 0x440 bring a colour, a weight and a
  // visibility word, all for edge 0.
  for (std::size_t e = 0; e < 4; ++e) {
    TableBorder& border = f.borders[e];
    if (flags & kColorBits[e]) border.color = cmc(r);
    if (flags & kWeightBits[e]) {
      border.line_weight = table_line_weight_from_bs(bs(r));
      border.invisible = bs(r) == 0;
    }
  }
  return f;
}

CellContentData value_content(FieldValue value) {
  CellContentData c;
  c.kind = 1;
  // A default value is not stored; the content entry is still returned, without its rare part.
  if (!value.is_default()) c.rare_mut().value = std::move(value);
  return c;
}

// Nonzero, -0.0 included: the rare parts keep what the record stores, bit for bit.
bool stored(double v) { return std::bit_cast<std::uint64_t>(v) != 0; }

// Reads one cell of the older layout: common fields, then text or block content, then an optional
// override block and, for family AC21, a value. Cells follow each other without a length, so a
// field missed here shifts the cells after it.
void read_old_cell(DwgMergedReader& r, DwgVersion family, DxfVersion release, TableCellData& cell) {
  const std::int16_t type = bs(r);
  // Stored types other than 2 are reported as 1, but the branches below test the stored type: a
  // stored 0 gives cell type 1 and reads neither text nor block fields.
  cell.cell_type = type == 2 ? 2 : 1;
  cell.cell_flags = rc(r);
  cell.merged = b(r);
  cell.autofit = b(r);
  cell.column_span = static_cast<std::uint32_t>(bl(r));
  cell.row_span = static_cast<std::uint32_t>(bl(r));
  // The rare parts are made only for a cell that holds one.
  if (const double rotation = bd(r); stored(rotation)) cell.rare_mut().rotation = rotation;
  const std::optional<Handle> cell_handle = handle_if_set(h(r));
  if (cell_handle) cell.rare_mut().cell_handle = cell_handle;
  if (type == 1) {
    // The text stands in the cell only when no handle was stored and the release is before AC1021.
    // Family AC21 has its value at the end of the cell instead.
    if (!cell_handle && release < DxfVersion::AC1021) {
      FieldValue v;
      v.raw_data_type = 4;
      v.value_type = 4;
      v.text = t(r);
      v.value_string = v.text;
      cell.contents.push_back(value_content(std::move(v)));
    }
  } else if (type == 2) {
    cell.rare_mut().block_scale = bd(r);
    CellContentData block;
    block.kind = 4;
    if (cell_handle) block.rare_mut().block = cell_handle;
    if (b(r)) {
      const std::int64_t n = list_count(r, bs(r), kOldAttributeLeast);
      std::vector<TableAttributeData>& attributes = block.rare_mut().attributes;
      reserve_list(r, attributes, n);
      for (std::int64_t i = 0; i < n && !r.any_error(); ++i) {
        TableAttributeData a;
        a.handle = h(r);
        // Going through the unsigned 16-bit type stops sign extension: a stored 0xFFFF gives
        // 65535, not 4294967295.
        a.number = static_cast<std::uint32_t>(static_cast<std::uint16_t>(bs(r)));
        a.text = t(r);
        grow_list(attributes, n);
        attributes.push_back(std::move(a));
      }
    }
    cell.contents.push_back(std::move(block));
  }
  if (b(r)) {
    std::uint16_t virtual_edge = 0;
    // This call also fills `virtual_edge`, so it has to run before that value is copied into the
    // extras.
    auto format = std::make_shared<const TableFormat>(read_cell_override(r, virtual_edge));
    TableCellExtras& x = cell.rare_mut();
    x.format = std::move(format);
    x.virtual_edge = virtual_edge;
  }
  if (family == DwgVersion::AC21) {
    const auto value_word = static_cast<std::uint32_t>(bl(r));
    if (value_word != 0) cell.rare_mut().value_word = value_word;
    // Appended behind any content from above, so a block cell of this family holds two entries,
    // the block first.
    cell.contents.push_back(value_content(read_field_value(r, DwgVersion::AC21, true)));
  }
}

// Each set bit brings one value, in ascending bit order, and a clear bit takes nothing from the
// stream. The lists hold only the values present: with flags 0x80 alone, `row_colors` has one
// entry, at index 0. The position in a list has to be worked out from the flags.
TableOverrides read_table_overrides(DwgMergedReader& r) {
  TableOverrides o;
  o.flags = static_cast<std::uint32_t>(bl(r));
  const std::uint32_t f = o.flags;
  if (f & 0x1) o.title_suppressed = b(r);
  if (f & 0x2) o.header_suppressed = b(r);
  if (f & 0x4) o.flow_direction = bs(r);
  if (f & 0x8) o.horizontal_cell_margin = bd(r);
  if (f & 0x10) o.vertical_cell_margin = bd(r);
  // From here on the bits come in groups of three, one group for each list.
  for (std::uint32_t bit = 0x20; bit <= 0x80; bit <<= 1)
    if (f & bit) o.row_colors.push_back(cmc(r));
  for (std::uint32_t bit = 0x100; bit <= 0x400; bit <<= 1)
    if (f & bit) o.row_fill_none.push_back(b(r));
  for (std::uint32_t bit = 0x800; bit <= 0x2000; bit <<= 1)
    if (f & bit) o.row_fill_colors.push_back(cmc(r));
  for (std::uint32_t bit = 0x4000; bit <= 0x10000; bit <<= 1)
    if (f & bit) o.row_alignments.push_back(bs(r));
  for (std::uint32_t bit = 0x20000; bit <= 0x80000; bit <<= 1)
    if (f & bit) o.row_text_styles.push_back(h(r));
  for (std::uint32_t bit = 0x100000; bit <= 0x400000; bit <<= 1)
    if (f & bit) o.row_heights.push_back(bd(r));
  return o;
}

// Reads the layout used before AC24: sizes, table style, cells row by row, then the optional
// override blocks. The sizes are settled before any list is filled, because the number of cells
// depends on both.
void read_old_table_data(DwgMergedReader& r, DwgVersion family, DxfVersion release, TableEntityData& out) {
  out.value_flags = bs(r);
  out.horizontal_direction = bd3(r);
  const std::int32_t raw_columns = bl(r);
  const std::int32_t raw_rows = bl(r);
  // Both size lists start here: one BD per column and row.
  std::int64_t columns = list_count(r, raw_columns, ItemBits{least::kBD, 0, 0});
  std::int64_t rows = list_count(r, raw_rows, ItemBits{least::kBD, 0, 0});
  // Each count fits by itself, but widths and heights follow one another, so the sum has to fit
  // too. With data left for 100 sizes, 80 columns and 60 rows pass singly but need 140 together,
  // and both drop to 0.
  if (columns + rows > 0 && list_count(r, columns + rows, ItemBits{least::kBD, 0, 0}) != columns + rows)
    columns = rows = 0;
  // The cells follow the sizes: their product must fit as well, or neither list is kept.
  if (columns > 0 && rows > 0) {
    // Dividing keeps the test itself from overflowing, and the condition above rules out a zero
    // divisor. The product below is formed only when this test has passed.
    const bool overflows = columns > std::numeric_limits<std::int64_t>::max() / rows;
    if (overflows || list_count(r, columns * rows, kOldCellLeast) != columns * rows) columns = rows = 0;
  }
  auto& content = out.content;
  reserve_list(r, content.columns, columns);
  for (std::int64_t i = 0; i < columns && !r.any_error(); ++i) {
    TableColumnData c;
    c.width = bd(r);
    grow_list(content.columns, columns);
    content.columns.push_back(std::move(c));
  }
  reserve_list(r, content.rows, rows);
  for (std::int64_t i = 0; i < rows && !r.any_error(); ++i) {
    TableRowData row;
    row.height = bd(r);
    grow_list(content.rows, rows);
    content.rows.push_back(std::move(row));
  }
  content.table_style = h(r);
  const std::size_t column_count = content.columns.size();
  if (column_count > 0) {
    for (auto& row : content.rows) {
      if (r.any_error()) break;
      // The size of this reserve is bounded by the check of columns times rows above.
      row.cells.reserve(column_count);
      for (std::size_t k = 0; k < column_count && !r.any_error(); ++k) {
        TableCellData cell;
        read_old_cell(r, family, release, cell);
        row.cells.push_back(std::move(cell));
      }
    }
  }
  // After an error the presence bits below would mean nothing; the columns, rows and cells read so
  // far are kept.
  if (r.any_error()) return;
  // Four presence bits, each directly ahead of its own block: general overrides, border colours,
  // line weights and visibility.
  if (b(r)) out.table_overrides = read_table_overrides(r);
  if (b(r)) out.border_color_overrides = read_border_overrides<Color>(r, [&r] { return cmc(r); });
  if (b(r))
    out.border_line_weight_overrides =
        read_border_overrides<LineWeight>(r, [&r] { return table_line_weight_from_bs(bs(r)); });
  // A nonzero word gives true here, the reverse of the `invisible` member of a cell border, which
  // is true for 0.
  if (b(r)) out.border_visibility_overrides = read_border_overrides<bool>(r, [&r] { return bs(r) != 0; });
}

}  // namespace

TableEntityData read_table(DwgMergedReader& r, DwgVersion family, DxfVersion release) {
  TableEntityData out;
  out.insert = read_insert(r, family);
  // Older families return here, so the head, content flag and break fields below keep their
  // defaults.
  if (family < DwgVersion::AC24) {
    read_old_table_data(r, family, release, out);
    return out;
  }
  out.data_version = rc(r);
  out.head_handle = handle_if_set(h(r));
  out.head_value = bl(r);
  // A single bit up to AC1024 and a BL after it; the bit is widened to 0 or 1 so that both forms
  // fill the same field.
  out.head_flag = release > DxfVersion::AC1024 ? bl(r) : (b(r) ? 1 : 0);
  out.content = read_table_content_data(r, DwgVersion::AC24);
  out.content_flags = bs(r);
  out.horizontal_direction = bd3(r);
  // Only the value 1 announces the break block. Two BL behind the spacing are read and dropped to
  // keep the stream in step.
  if (bl(r) == 1) {
    out.break_options = bl(r);
    out.break_flow_direction = bl(r);
    out.break_spacing = bd(r);
    (void)bl(r);
    (void)bl(r);
    const std::int64_t n = list_count(r, bl(r), kBreakLeast);
    reserve_list(r, out.break_heights, n);
    for (std::int64_t i = 0; i < n && !r.any_error(); ++i) {
      TableBreakData d;
      d.position = bd3(r);
      d.height = bd(r);
      d.flags = bl(r);
      grow_list(out.break_heights, n);
      out.break_heights.push_back(d);
    }
  }
  // The row ranges stand outside the break block and are read whether or not it was present. Their
  // count is tested against the data left at this point.
  const std::int64_t n = list_count(r, bl(r), kRowRangeLeast);
  reserve_list(r, out.break_row_ranges, n);
  for (std::int64_t i = 0; i < n && !r.any_error(); ++i) {
    TableBreakRange d;
    d.position = bd3(r);
    d.start_row = bl(r);
    d.end_row = bl(r);
    grow_list(out.break_row_ranges, n);
    out.break_row_ranges.push_back(d);
  }
  return out;
}

}  // namespace drevanto::io::dwg
