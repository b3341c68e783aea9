// The contents of the cell-style maps and table geometry, one pair at a time in file order. A
// cell-style map's pairs are placed by the block marker they stand in (the last code-1 text); the
// table geometry appends a cell per 93 and a content geometry per 10.
#include <cstdint>
#include <string_view>

#include "io/dxf/reader/section_reader/object_readers.hpp"

namespace drevanto::io::dxf::reader {

namespace {

// A pair that holds no 32-bit number reads as 0, so a malformed value still overwrites its field
// instead of leaving it alone.
std::int32_t table_data_i32(const DxfCodePair& p) { return p.as_int32().value_or(0); }
// Keeps the bits of the signed reading, so -1 becomes 0xFFFFFFFF.
std::uint32_t table_data_u32(const DxfCodePair& p) { return static_cast<std::uint32_t>(table_data_i32(p)); }
std::int16_t table_data_i16(const DxfCodePair& p) { return p.as_int16().value_or(0); }
double table_data_real(const DxfCodePair& p) { return p.is_real() ? p.real : 0.0; }

// 62: the colour number; a pair with no 16-bit number is by layer. 420: always a true colour.
Color table_data_color(const DxfCodePair& p) {
  if (p.code == 420) {
    // Both spellings of a 32-bit word are accepted: -1040187392 and 3254779904 give the same bits,
    // 0xC2000000. A value outside that range, or no integer at all, becomes black.
    if (p.is_integer() && p.integer >= INT32_MIN && p.integer < (std::int64_t{1} << 32))
      return Color::from_true_color_value(static_cast<std::uint32_t>(p.integer));
    return Color::true_color(0, 0, 0);
  }
  if (const auto v = p.as_int16()) return Color::from_index(*v);
  return Color::by_layer();
}

LineWeight table_data_line_weight(std::int32_t v) {
  switch (v) {
    case -1: return LineWeight::by_layer();
    case -2: return LineWeight::by_block();
    case -3: return LineWeight::default_weight();
    // Other values keep their low 16 bits, read as signed: 25 stays 25, and 65561 (65536 + 25)
    // also gives 25.
    default: return LineWeight::value(static_cast<std::int16_t>(static_cast<std::uint32_t>(v) & 0xFFFF));
  }
}

void take_grid_format_pair(objects::CellStyleBorder& b, const DxfCodePair& p) {
  switch (p.code) {
    case 340: b.linetype_handle = parse_handle(p.value); break;
    case 40: b.double_line_spacing = table_data_real(p); break;
    case 92: b.line_weight = table_data_line_weight(table_data_i32(p)); break;
    case 62:
    case 420: b.color = table_data_color(p); break;
    case 90: b.overrides = table_data_u32(p); break;
    // Only the low 16 bits count and the result is 1 or 2: 0x10002 gives 2, while 0 or 3 gives 1.
    case 91: b.border_type = (table_data_u32(p) & 0xFFFF) == 2 ? 2 : 1; break;
    // The file stores invisibility: 0 is a drawn edge.
    case 93: b.visible = table_data_i32(p) == 0; break;
    default: break;
  }
}

void take_content_format_pair(objects::NamedTableCellStyle& c, const DxfCodePair& p) {
  switch (p.code) {
    case 300: c.value_format = p.value; break;
    case 40: c.rotation = table_data_real(p); break;
    case 62:
    case 420: c.content_color = table_data_color(p); break;
    case 90: c.format_overrides = table_data_u32(p); break;
    case 91: c.format_flags = table_data_u32(p); break;
    case 92: c.value_data_type = table_data_u32(p); break;
    case 93: c.value_unit_type = table_data_u32(p); break;
    case 94: c.alignment = table_data_u32(p); break;
    case 340: c.text_style_handle = parse_handle(p.value); break;
    default: break;
  }
}

void take_table_format_pair(objects::NamedTableCellStyle& c, const DxfCodePair& p) {
  switch (p.code) {
    case 62:
    case 420: c.background_color = table_data_color(p); break;
    case 90: c.cell_style_type = table_data_u32(p); break;
    case 91: c.property_overrides = table_data_u32(p); break;
    case 92: c.merge_flags = table_data_u32(p); break;
    case 93: c.content_layout = table_data_u32(p); break;
    default: break;
  }
}

// The pairs whose place does not depend on the marker, and those of the marked blocks.
void take_cell_style_pair(objects::NamedTableCellStyle& c, CellStyleMapReading& r, const DxfCodePair& p) {
  // These codes are stored before the marker is looked at, so they reach the style even when no
  // block is open.
  switch (p.code) {
    case 140: c.block_scale = table_data_real(p); return;
    case 144: c.text_height = table_data_real(p); return;
    case 170: c.data_flags = table_data_i16(p); return;
    case 171: c.margin_overrides = table_data_i16(p); return;
    default: break;
  }
  // The remaining codes are ambiguous without a marker: 90 is the id, an override word or a cell
  // style type, depending on the block.
  if (!r.marker) return;
  const std::string_view marker = *r.marker;
  if (marker == "CELLSTYLE_BEGIN") {
    if (p.code == 90) c.id = table_data_u32(p);
    if (p.code == 91) c.style_kind = table_data_u32(p);
    if (p.code == 300) c.name = p.value;
  } else if (marker == "TABLEFORMAT_BEGIN") {
    take_table_format_pair(c, p);
  } else if (marker == "CONTENTFORMAT_BEGIN") {
    take_content_format_pair(c, p);
  } else if (marker == "CELLMARGIN_BEGIN") {
    if (p.code != 40) return;
    // The sixth and every later value land on the sixth margin.
    c.margins[r.margin_index < 5 ? r.margin_index : 5] = table_data_real(p);
    ++r.margin_index;
  } else if (marker == "GRIDFORMAT_BEGIN") {
    // The edge being filled is the last one, appended by the caller when it saw the opening
    // marker.
    if (!c.borders.empty()) take_grid_format_pair(c.borders.back(), p);
  }
}

}  // namespace

// Keeps the marker state up to date first, then hands what is left to the newest style. Pairs that
// come before the first style have no owner and are dropped, though their markers are still
// followed.
Result<void> take_table_data_pair(SectionReader&, objects::data::CellStyleMap& d, CellStyleMapReading& r,
                                  DxfCodePair& p) {
  // Adding a style to `entries` can leave this pointer dangling, so the branch that does so
  // returns at once.
  objects::NamedTableCellStyle* style = d.entries.empty() ? nullptr : &d.entries.back();
  switch (p.code) {
    case 1:
      r.marker = p.value;
      if (p.value == "GRIDFORMAT_BEGIN") {
        if (style) {
          style->borders.emplace_back();
          // The selector comes from the 95 before the block, so it has to be copied here: 95 = 4
          // followed by this marker gives an edge with flags 4.
          style->borders.back().edge_flags = static_cast<std::uint32_t>(r.selector);
        }
        r.grid_open = true;
      } else if (p.value == "CELLMARGIN_BEGIN") {
        r.margin_index = 0;
      }
      return {};
    case 309: {
      const bool grid_end = p.value == "GRIDFORMAT_END";
      if (grid_end) {
        // Cleared so that the next edge does not inherit this one's selector.
        r.selector = 0;
        // An edge without a format is written as the closing marker alone.
        if (!r.grid_open && style) style->borders.emplace_back();
        r.grid_open = false;
      }
      // These blocks stand inside a table format, so closing one resumes it and later 90 to 93
      // pairs go there again. Any other end marker leaves no block open.
      if (grid_end || p.value == "CELLMARGIN_END" || p.value == "CONTENTFORMAT_END")
        r.marker = "TABLEFORMAT_BEGIN";
      else
        r.marker.reset();
      return {};
    }
    case 95: r.selector = table_data_i32(p); return {};
    case 300:
      // Opens a style only between blocks. Inside a marked block a 300 is ordinary text, such as
      // the style name or the value format, and goes on to the style.
      if (!r.marker && p.value == "CELLSTYLE") {
        objects::NamedTableCellStyle c;
        c.background_color = Color::by_layer();
        d.entries.push_back(std::move(c));
        return {};
      }
      break;
    default: break;
  }
  if (style) take_cell_style_pair(*style, r, p);
  return {};
}

// The pairs form a hierarchy by order alone: a 93 opens a cell, a 10 opens a content within it,
// and the codes after them fill the newest of each. The two counts are only stored and reserve or
// limit nothing.
Result<void> take_table_data_pair(SectionReader&, objects::data::TableGeometry& d, std::string_view,
                                  DxfCodePair& p) {
  switch (p.code) {
    case 90: d.first_count = table_data_u32(p); return {};
    case 91: d.second_count = table_data_u32(p); return {};
    case 93:
      d.cells.emplace_back();
      d.cells.back().flags = table_data_u32(p);
      return {};
    default: break;
  }
  // Before the first 93 there is no cell to fill, so the pair is ignored; the same holds below for
  // content pairs before a cell's first 10.
  if (d.cells.empty()) return {};
  objects::TableGeometryCell& cell = d.cells.back();
  switch (p.code) {
    case 40: cell.width = table_data_real(p); return {};
    case 41: cell.height = table_data_real(p); return {};
    case 330: cell.handle = parse_handle(p.value); return {};
    case 10:
      cell.contents.emplace_back();
      cell.contents.back().first_point.x = table_data_real(p);
      return {};
    default: break;
  }
  if (cell.contents.empty()) return {};
  objects::CellContentGeometry& g = cell.contents.back();
  const double v = table_data_real(p);
  switch (p.code) {
    case 20: g.first_point.y = v; break;
    case 30: g.first_point.z = v; break;
    case 11: g.second_point.x = v; break;
    case 21: g.second_point.y = v; break;
    case 31: g.second_point.z = v; break;
    case 43:
    case 44:
    case 45:
    // Codes 43 to 46 map to extents 0 to 3, so 45 fills index 2.
    case 46: g.extents[static_cast<std::size_t>(p.code - 43)] = v; break;
    case 95: g.flags = table_data_u32(p); break;
    default: break;
  }
  return {};
}

}  // namespace drevanto::io::dxf::reader
