/*
 * Turns the pairs of a table content record into nested objects: the record holds columns and
 * rows, a row holds cells, a cell holds contents, and formats, custom data and values sit at
 * several of these levels. Each block has its own reader, entered when its opening pair has just
 * been read and looping until its end marker. The readers share only the stream, so its position
 * is what ties them together, and a parent goes on right where its child stopped. A code-0 pair is
 * put back by the innermost reader and seen again by each enclosing one, which ends a truncated
 * record without an error. Stream errors travel up unchanged, while a number that cannot be read
 * falls back to a default.
 */
#include "io/dxf/reader/section_reader/table_records.hpp"

#include <algorithm>
#include <bit>
#include <limits>
#include <utility>

namespace drevanto::io::dxf::reader {

namespace {

// The next pair of a block: none at the end of the stream and at a code-0 pair, which is given
// back so that every enclosing block and the record loop end there too.
Result<std::optional<DxfCodePair>> next_table_pair(DxfStreamReader& s) {
  // Three outcomes are kept apart: a stream error, a clean end as an empty optional, and a pair.
  // Callers must test the error first and the optional second.
  auto next = s.read_pair();
  if (!next) return Unexpected(next.error());
  if (!*next) return std::optional<DxfCodePair>{};
  if ((*next)->code == 0) {
    // Without giving the pair back, the enclosing blocks would read on into the next record,
    // because nothing else tells them that this one is over.
    s.push_back(std::move(**next));
    return std::optional<DxfCodePair>{};
  }
  return std::move(*next);
}

// An unreadable integer counts as 0, so one bad value does not reject the whole table. Code that
// must tell bad from zero calls as_int32 itself.
std::int32_t table_i32(const DxfCodePair& p) { return p.as_int32().value_or(0); }
// Keeps the bit pattern, so a flag word written as a negative number survives: -1 becomes
// 0xFFFFFFFF. Counts and indices go through table_non_negative instead, where -1 becomes 0.
std::uint32_t table_u32(const DxfCodePair& p) { return static_cast<std::uint32_t>(table_i32(p)); }
std::uint32_t table_non_negative(const DxfCodePair& p) { return static_cast<std::uint32_t>(std::max(0, table_i32(p))); }
std::int16_t table_i16(const DxfCodePair& p) { return p.as_int16().value_or(0); }
double table_real(const DxfCodePair& p, double fallback = 0.0) { return p.is_real() ? p.real : fallback; }
// A colour number that cannot be read becomes by-block, which read_table_format then treats as no
// fill.
Color table_color(const DxfCodePair& p) {
  const auto n = p.as_int16();
  return n ? Color::from_index(*n) : Color::by_block();
}
// Handle 0 means no reference here and becomes an empty optional, so users of the result need no
// separate test for zero.
std::optional<Handle> table_handle(const DxfCodePair& p) {
  const Handle h = parse_handle(p.value);
  return h != 0 ? std::optional<Handle>(h) : std::nullopt;
}
// Reduces a raw type word to a single known bit. With limit 512, 4 gives 4, while 6 (two bits),
// 1024 (above the limit) and 0 all give 0.
std::uint32_t single_bit_below(std::uint32_t v, std::uint32_t limit) {
  return std::has_single_bit(v) && v <= limit ? v : 0;
}

// Fills the entry opened by the last code 10. That code is not handled here because it creates the
// entry and sets the first x itself, so the caller must have an entry before calling.
void set_geometry_value(objects::CellContentGeometry& g, std::int32_t code, double v) {
  switch (code) {
    case 20: g.first_point.y = v; break;
    case 30: g.first_point.z = v; break;
    case 11: g.second_point.x = v; break;
    case 21: g.second_point.y = v; break;
    case 31: g.second_point.z = v; break;
    case 43: g.extents[0] = v; break;
    case 44: g.extents[1] = v; break;
    case 45: g.extents[2] = v; break;
    case 46: g.extents[3] = v; break;
    default: break;
  }
}

// The margins, until CELLMARGIN_END; the first six fill the stored order from the written one.
Result<void> read_table_margins(DxfStreamReader& s, std::array<double, 6>& margins) {
  // Indexed by the order of writing, giving the place in storage. Written values 1, 2, 3, 4, 5, 6
  // are stored as 2, 1, 4, 3, 5, 6.
  static constexpr std::array<std::size_t, 6> kSlot{1, 0, 3, 2, 4, 5};
  std::size_t taken = 0;
  for (;;) {
    auto next = next_table_pair(s);
    if (!next) return Unexpected(next.error());
    if (!*next) return {};
    const DxfCodePair& p = **next;
    if (p.is(309, "CELLMARGIN_END")) return {};
    // An unreadable margin still uses up its slot, as 0.0, so the ones after it keep their places.
    // With fewer than six values the remaining slots keep what the caller had in them.
    if (p.code == 40 && taken < kSlot.size()) margins[kSlot[taken++]] = table_real(p);
  }
}

Result<objects::TableBorder> read_grid_format(DxfStreamReader& s) {
  objects::TableBorder b;
  // Stands when the block has no 92 pair; an unreadable 92 leads to the same value.
  b.line_weight = LineWeight::by_layer();
  for (;;) {
    auto next = next_table_pair(s);
    if (!next) return Unexpected(next.error());
    if (!*next) return b;
    const DxfCodePair& p = **next;
    switch (p.code) {
      case 309:
        if (p.value == "GRIDFORMAT_END") return b;
        break;
      case 340: b.line_type = table_handle(p); break;
      case 40: b.spacing = table_real(p); break;
      case 92: {
        const auto v = p.as_int32();
        if (!v) {
          b.line_weight = LineWeight::by_layer();
        } else if (*v == -1 || *v == -2 || *v == -3) {
          b.line_weight = LineWeight::from_dxf_value(static_cast<std::int16_t>(*v));
        } else {
          b.line_weight = LineWeight::value(static_cast<std::int16_t>(static_cast<std::uint16_t>(*v & 0xFFFF)));
        }
        break;
      }
      case 62: b.color = table_color(p); break;
      case 90: b.override_flags = table_u32(p); break;
      // Looks at the low 16 bits and knows two results: 0x10002 gives 2, while 0, 1 and 7 all give
      // 1.
      case 91: b.border_type = (table_u32(p) & 0xFFFF) == 2 ? 2 : 1; break;
      case 93: b.invisible = table_i32(p) != 0; break;
      default: break;
    }
  }
}

// Copies field by field because the target is a different type that merely has members of the same
// names. A field added to ContentFormat reaches the cell content only if it is copied here too.
// Fields absent from the block are copied with their defaults, so a second format block replaces
// the first one completely.
template <typename F>
void apply_table_content_format(F& to, const objects::ContentFormat& f) {
  to.override_flags = f.override_flags;
  to.property_flags = f.property_flags;
  to.value_data_type = f.value_data_type;
  to.value_unit_type = f.value_unit_type;
  to.alignment = f.alignment;
  to.value_format = f.value_format;
  to.text_style_name = f.text_style_name;
  to.text_style = f.text_style;
  to.rotation = f.rotation;
  to.scale = f.scale;
  to.text_height = f.text_height;
  to.color = f.color;
}

// Two nested sections are told apart by flags: inside CELLCONTENT the codes describe the value,
// field, block and attributes, and outside it a CONTENTFORMAT block is accepted once the formatted
// section has begun. Only FORMATTEDCELLCONTENT_END finishes the content; CELLCONTENT_END just
// leaves the inner section.
Result<objects::CellContentData> read_table_cell_content(DxfStreamReader& s) {
  static constexpr std::array<std::uint8_t, 5> kKinds{0, 1, 2, 0, 4};
  objects::CellContentData c;
  // The content's parts; a table read from DXF text is small.
  objects::CellContentDataExtras& x = c.rare_mut();
  bool in_content = false;
  bool formatted = false;
  // An index and not a pointer, since push_back can move the attributes to new storage.
  std::optional<std::size_t> pending;
  for (;;) {
    auto next = next_table_pair(s);
    if (!next) return Unexpected(next.error());
    if (!*next) return c;
    const DxfCodePair& p = **next;
    if (p.is(1, "CELLCONTENT_BEGIN")) {
      in_content = true;
    } else if (p.is(1, "FORMATTEDCELLCONTENT_BEGIN")) {
      formatted = true;
    } else if (p.is(309, "CELLCONTENT_END")) {
      in_content = false;
    } else if (p.is(309, "FORMATTEDCELLCONTENT_END")) {
      return c;
    } else if (in_content) {
      switch (p.code) {
        case 90: {
          const auto v = p.as_int32();
          // Just the low byte selects the kind, so 0x102 gives 2. An unreadable number takes 5,
          // which lies outside the table and ends as kind 0, the same as 3 and everything above 4.
          const auto low = v ? static_cast<std::uint8_t>(*v & 0xFF) : std::uint8_t{5};
          c.kind = low <= 4 ? kKinds[low] : 0;
          break;
        }
        case 300:
          if (p.value == "VALUE") {
            auto v = read_cell_value(s);
            if (!v) return Unexpected(v.error());
            x.value = std::move(*v);
          }
          break;
        case 340:
          // The same code names a field or a block depending on the kind, so the 90 pair has to
          // come first. For another kind the handle is dropped.
          if (c.kind == 2) x.field = table_handle(p);
          if (c.kind == 4) x.block = table_handle(p);
          break;
        case 330: {
          objects::TableAttributeData a;
          a.handle = parse_handle(p.value);
          // The position serves as the number until a readable 92 replaces it: the second
          // attribute starts with 1 and keeps it if its 92 is missing or unreadable.
          a.number = static_cast<std::uint32_t>(x.attributes.size());
          pending = x.attributes.size();
          x.attributes.push_back(std::move(a));
          break;
        }
        case 301:
          if (pending) x.attributes[*pending].text = p.value;
          break;
        case 92:
          if (pending) {
            if (const auto v = p.as_int32()) x.attributes[*pending].number = static_cast<std::uint32_t>(*v);
            // The 92 pair closes the attribute even when its number is unreadable. Later 301 and
            // 92 pairs are then ignored until another 330 opens a new one.
            pending.reset();
          }
          break;
        default: break;
      }
    } else if (formatted && p.is(300, "CONTENTFORMAT")) {
      auto f = read_content_format(s);
      if (!f) return Unexpected(f.error());
      apply_table_content_format(x, *f);
    }
  }
}

// A geometry entry takes at least eleven pairs of four bytes: the bound of the stored count.
constexpr std::uint64_t kGeometryEntryBytes = 44;

// The markers are tested before the section flags, so a format block or an end marker is
// recognised in either section. The linked section is tested before the cell section because the
// same codes mean different things in them: 90 is the flags in the first and the style id in the
// second. TABLECELL_END and the early ends all leave through the loop, as the geometry is settled
// after it.
Result<objects::TableCellData> read_table_cell(DxfStreamReader& s) {
  objects::TableCellData c;
  // The cell's rare parts; a table read from DXF text is small.
  objects::TableCellExtras& x = c.rare_mut();
  bool linked = false;
  bool table_cell = false;
  bool armed = false;
  for (;;) {
    auto next = next_table_pair(s);
    if (!next) return Unexpected(next.error());
    if (!*next) break;
    const DxfCodePair& p = **next;
    if (p.is(1, "TABLECELL_BEGIN")) {
      table_cell = true;
    } else if (p.is(1, "TABLEFORMAT_BEGIN")) {
      auto f = read_table_format(s);
      if (!f) return Unexpected(f.error());
      // A block without its 170 flag clears the pointer, also when an earlier block had set it.
      x.format = *f ? std::make_shared<const objects::TableFormat>(std::move(**f)) : nullptr;
    } else if (p.is(1, "LINKEDTABLEDATACELL_BEGIN")) {
      linked = true;
    } else if (p.is(309, "LINKEDTABLEDATACELL_END")) {
      linked = false;
    } else if (p.is(309, "TABLECELL_END")) {
      break;
    } else if (linked) {
      switch (p.code) {
        case 90: c.flags = table_u32(p); break;
        case 91: c.custom_data = table_u32(p); break;
        case 92: x.has_linked_data = table_i32(p) != 0; break;
        case 93:
          // The link details count only after a nonzero 92; without it these pairs are skipped and
          // the fields keep their defaults.
          if (x.has_linked_data) x.linked_row_count = table_u32(p);
          break;
        case 94:
          if (x.has_linked_data) x.linked_column_count = table_u32(p);
          break;
        case 96:
          if (x.has_linked_data) x.linked_extra = table_u32(p);
          break;
        case 340:
          if (x.has_linked_data) x.data_link = table_handle(p);
          break;
        case 300: c.tooltip = p.value; break;
        case 301:
          if (p.value == "CUSTOMDATA") {
            auto items = read_custom_data(s);
            if (!items) return Unexpected(items.error());
            x.custom_data_items = std::move(*items);
          }
          break;
        case 302:
          if (p.value == "CONTENT") {
            auto content = read_table_cell_content(s);
            if (!content) return Unexpected(content.error());
            // A cell can hold several contents; each CONTENT block adds one, in the order of the
            // stream.
            c.contents.push_back(std::move(*content));
          }
          break;
        default: break;
      }
    } else if (table_cell) {
      switch (p.code) {
        // Code 10 opens a new geometry entry, and the other coordinates, extents and flags go to
        // the newest one. Such pairs arriving before the first 10 have no entry to go to and are
        // skipped.
        case 10: {
          objects::CellContentGeometry g;
          g.first_point.x = table_real(p);
          x.geometries.push_back(g);
          break;
        }
        case 20: case 30: case 11: case 21: case 31: case 43: case 44: case 45: case 46:
          if (!x.geometries.empty()) set_geometry_value(x.geometries.back(), p.code, table_real(p));
          break;
        case 95:
          if (!x.geometries.empty()) x.geometries.back().flags = table_u32(p);
          break;
        case 40: x.width = table_real(p); break;
        case 41: x.height = table_real(p); break;
        case 90: c.style_id = table_u32(p); break;
        case 91:
          // The first 91 only arms the switch and its value is dropped; the flags come from the
          // second. With 91 = 5 followed by 91 = 3 the geometry flags are 3.
          if (armed) x.geometry_flags = table_u32(p);
          armed = true;
          break;
        case 92: {
          // The stored count reserves nothing: it is kept only up to what the stream can still hold.
          const std::uint64_t fits = s.remaining_bytes() / kGeometryEntryBytes;
          x.geometry_count = static_cast<std::uint32_t>(std::min<std::uint64_t>(table_non_negative(p), fits));
          break;
        }
        case 330: x.geometry_handle = table_handle(p); break;
        default: break;
      }
    }
  }
  // A count that is missing, zero or cut down to zero is replaced by the number of entries
  // actually read.
  if (x.geometry_count == 0)
    x.geometry_count = static_cast<std::uint32_t>(std::min<std::size_t>(x.geometries.size(), UINT32_MAX));
  // The first entry is also kept on its own as the cell's geometry, next to the full list.
  if (!x.geometries.empty()) x.geometry = x.geometries.front();
  return c;
}

Result<objects::TableRowData> read_table_row(DxfStreamReader& s) {
  objects::TableRowData row;
  // The height of a row whose 40 pair is missing or not a real number.
  row.height = 0.25;
  bool linked = false;
  bool table_row = false;
  for (;;) {
    auto next = next_table_pair(s);
    if (!next) return Unexpected(next.error());
    if (!*next) return row;
    const DxfCodePair& p = **next;
    if (p.is(1, "TABLEROW_BEGIN")) {
      table_row = true;
    } else if (p.is(1, "TABLEFORMAT_BEGIN")) {
      auto f = read_table_format(s);
      if (!f) return Unexpected(f.error());
      // Assigns the optional itself, so a block without its 170 flag leaves the row without a
      // format.
      row.format = std::move(*f);
    } else if (p.is(1, "LINKEDTABLEDATAROW_BEGIN")) {
      linked = true;
    } else if (p.is(309, "TABLEROW_END")) {
      return row;
    } else if (p.is(309, "LINKEDTABLEDATAROW_END")) {
      linked = false;
    } else if (linked) {
      if (p.code == 91) {
        row.custom_data = table_u32(p);
      } else if (p.is(300, "CELL")) {
        auto cell = read_table_cell(s);
        if (!cell) return Unexpected(cell.error());
        row.cells.push_back(std::move(*cell));
      } else if (p.is(301, "CUSTOMDATA")) {
        auto items = read_custom_data(s);
        if (!items) return Unexpected(items.error());
        row.custom_data_items = std::move(*items);
      }
    } else if (table_row) {
      if (p.code == 40 && p.is_real()) row.height = p.real;
      if (p.code == 90) row.style_id = table_u32(p);
    }
  }
}

// Works like read_table_row with the same two sections, except that the linked one also carries
// the column's name.
Result<objects::TableColumnData> read_table_column(DxfStreamReader& s) {
  objects::TableColumnData col;
  // The width of a column whose 40 pair is missing or not a real number.
  col.width = 2.5;
  bool linked = false;
  bool table_column = false;
  for (;;) {
    auto next = next_table_pair(s);
    if (!next) return Unexpected(next.error());
    if (!*next) return col;
    const DxfCodePair& p = **next;
    if (p.is(1, "TABLEFORMAT_BEGIN")) {
      auto f = read_table_format(s);
      if (!f) return Unexpected(f.error());
      col.format = std::move(*f);
    } else if (p.is(1, "TABLECOLUMN_BEGIN")) {
      table_column = true;
    } else if (p.is(1, "LINKEDTABLEDATACOLUMN_BEGIN")) {
      linked = true;
    } else if (p.is(309, "TABLECOLUMN_END")) {
      return col;
    } else if (p.is(309, "LINKEDTABLEDATACOLUMN_END")) {
      linked = false;
    } else if (linked) {
      if (p.code == 91) col.custom_data = table_u32(p);
      // Code 300 is the name whatever its text; the nested block opens with 301, so the two cannot
      // be confused.
      if (p.code == 300) col.name = p.value;
      if (p.is(301, "CUSTOMDATA")) {
        auto items = read_custom_data(s);
        if (!items) return Unexpected(items.error());
        col.custom_data_items = std::move(*items);
      }
    } else if (table_column) {
      if (p.code == 40 && p.is_real()) col.width = p.real;
      if (p.code == 90) col.style_id = table_u32(p);
    }
  }
}

// 5, the 102 groups and the owner before the first subclass marker. A group left open ends at
// the next code-0 pair, which is given back.
Result<bool> read_table_object_head_pair(DxfStreamReader& s, const DxfCodePair& p, objects::Object& o) {
  if (p.code == 5) {
    o.handle = parse_handle(p.value);
    return true;
  }
  if (p.code != 102) return false;
  // A view, so the pair must stay alive through the loop. It does, since the pairs of the group
  // are read into a separate local.
  const std::string_view name = trim_unicode(p.value);
  for (;;) {
    auto next = next_table_pair(s);
    if (!next) return Unexpected(next.error());
    if (!*next) return true;
    const DxfCodePair& q = **next;
    if (q.code == 102) return true;
    // The handles of a group with another name are read past and dropped.
    if (name == "{ACAD_REACTORS" && q.code == 330) o.reactors.push_back(parse_handle(q.value));
    if (name == "{ACAD_XDICTIONARY" && q.code == 360) o.xdictionary_handle = parse_handle(q.value);
  }
}

}  // namespace

// Pairs may come in any order except that 302 depends on 94. The value ends at a 304 pair whatever
// its text, and the fields not met keep their defaults.
Result<entities::FieldValue> read_cell_value(DxfStreamReader& s) {
  entities::FieldValue v;
  for (;;) {
    auto next = next_table_pair(s);
    if (!next) return Unexpected(next.error());
    if (!*next) return v;
    const DxfCodePair& p = **next;
    const std::int32_t c = p.code;
    if (c == 304) return v;
    if (c >= 310 && c <= 319) {
      // Binary data is split over several pairs, so each one is appended; assigning would keep
      // just the last piece.
      append_hex_bytes(v.rare_mut().data, p.value);
      continue;
    }
    switch (c) {
      case 1:
      // Long text arrives in pieces under codes 1 and 2 and is joined in stream order with no
      // separator.
      case 2: v.text += p.value; break;
      // Codes 91 and 140 fill the same number, so the later of the two stands.
      case 91: v.number = static_cast<double>(table_i32(p)); break;
      case 140: v.number = table_real(p); break;
      case 11: v.rare_mut().point.x = table_real(p); break;
      case 21: v.rare_mut().point.y = table_real(p); break;
      case 31: v.rare_mut().point.z = table_real(p); break;
      case 330: v.rare_mut().handle = parse_handle(p.value); break;
      case 90:
        // The word is kept as read next to the reduced type, so an unknown or combined type such
        // as 6 is still available raw although value_type becomes 0.
        v.raw_data_type = table_u32(p);
        v.value_type = single_bit_below(v.raw_data_type, 512);
        break;
      case 94:
        v.raw_unit_type = table_u32(p);
        v.unit_type = single_bit_below(v.raw_unit_type, 32);
        break;
      case 93: v.format_flags = table_u32(p); break;
      case 92: v.rare_mut().data_size = table_i32(p); break;
      case 300: v.rare_mut().format_string = p.value; break;
      case 302:
        // Tests the raw word because the reduced one cannot show it: 12 has two bits set, so
        // unit_type is 0 for it. The 94 pair must come earlier for this test to work.
        if (v.raw_unit_type != 12) v.value_string = p.value;
        break;
      default: break;
    }
  }
}

Result<std::vector<objects::TableCustomData>> read_custom_data(DxfStreamReader& s) {
  std::vector<objects::TableCustomData> items;
  std::string key;
  for (;;) {
    auto next = next_table_pair(s);
    if (!next) return Unexpected(next.error());
    if (!*next) return items;
    const DxfCodePair& p = **next;
    if (p.is(309, "DATAMAP_END")) return items;
    if (p.code == 300) {
      key = p.value;
    } else if (p.is(301, "DATAMAP_VALUE")) {
      auto v = read_cell_value(s);
      if (!v) return Unexpected(v.error());
      // Taking the key leaves an empty one behind, so a value without its own 300 pair gets an
      // empty key and not the previous one. Equal keys are not merged; each value adds an item.
      items.push_back({std::exchange(key, std::string()), std::move(*v)});
    }
  }
}

Result<objects::ContentFormat> read_content_format(DxfStreamReader& s) {
  objects::ContentFormat f;
  for (;;) {
    auto next = next_table_pair(s);
    if (!next) return Unexpected(next.error());
    if (!*next) return f;
    const DxfCodePair& p = **next;
    switch (p.code) {
      case 309:
        if (p.value == "CONTENTFORMAT_END") return f;
        break;
      case 90: f.override_flags = table_u32(p); break;
      case 91: f.property_flags = table_u32(p); break;
      case 92: f.value_data_type = table_u32(p); break;
      case 93: f.value_unit_type = table_u32(p); break;
      case 94: f.alignment = table_u32(p); break;
      case 300: f.value_format = p.value; break;
      case 7: f.text_style_name = p.value; break;
      case 340: f.text_style = table_handle(p); break;
      case 40: f.rotation = table_real(p, 0.0); break;
      // The fallbacks apply to a pair whose value is not a real number: 0 for the rotation, 1 for
      // the scale and 0.18 for the text height. A missing pair leaves the default of
      // ContentFormat.
      case 140: f.scale = table_real(p, 1.0); break;
      case 144: f.text_height = table_real(p, 0.18); break;
      case 62: f.color = table_color(p); break;
      default: break;
    }
  }
}

Result<std::optional<objects::TableFormat>> read_table_format(DxfStreamReader& s) {
  static constexpr std::array<std::uint8_t, 6> kFormatKinds{1, 1, 2, 3, 4, 5};
  objects::TableFormat f;
  // The layout flags start at 1 and keep it when no 93 pair comes.
  f.content_layout_flags = 1;
  bool present = false;
  std::uint32_t selector = 0;
  for (;;) {
    auto next = next_table_pair(s);
    if (!next) return Unexpected(next.error());
    if (!*next) break;
    const DxfCodePair& p = **next;
    if (p.is(309, "TABLEFORMAT_END")) break;
    switch (p.code) {
      case 90: {
        const auto v = p.as_int32();
        const std::uint8_t low = v ? static_cast<std::uint8_t>(*v & 0xFF) : std::uint8_t{0};
        // Uses the low byte: 0 and 1 both give style 1, 2 to 5 stay as they are, and larger or
        // unreadable numbers give 1.
        f.style_type = low <= 5 ? kFormatKinds[low] : 1;
        break;
      }
      case 91: f.property_override_flags = table_u32(p); break;
      case 92: f.merge_flags = table_u32(p); break;
      case 93: f.content_layout_flags = table_u32(p); break;
      case 62:
        f.background_color = table_color(p);
        // The fill flag follows from the colour: by-block and no colour switch it off, and an
        // unreadable number counts as by-block.
        f.fill = f.background_color.kind() != Color::Kind::ByBlock && f.background_color.kind() != Color::Kind::NoColor;
        break;
      case 170: present = table_i16(p) != 0; break;
      case 171: f.margin_override_flags = static_cast<std::uint16_t>(table_i16(p)); break;
      // Names the edge for the GRIDFORMAT block that follows, so it has to come before it. The
      // value stays in force until the next 95.
      case 95: selector = table_u32(p); break;
      case 300:
        if (p.value == "CONTENTFORMAT") {
          auto cf = read_content_format(s);
          if (!cf) return Unexpected(cf.error());
          f.content_format = std::move(*cf);
        }
        break;
      case 301:
        if (p.value == "MARGIN") {
          if (auto m = read_table_margins(s, f.margins); !m) return Unexpected(m.error());
        }
        break;
      case 302:
        if (p.value == "GRIDFORMAT") {
          auto b = read_grid_format(s);
          if (!b) return Unexpected(b.error());
          // A single edge bit from 1 to 8 becomes an index: 1, 2, 4, 8 go to borders 0, 1, 2, 3.
          // Another selector, such as 16 or the combination 3, is kept with its border in
          // extra_borders. Both ways its bits are added to border_edges.
          if (selector == 1 || selector == 2 || selector == 4 || selector == 8)
            f.borders[static_cast<std::size_t>(std::countr_zero(selector))] = *b;
          else
            f.extra_borders.emplace_back(selector, *b);
          f.border_edges |= selector;
        }
        break;
      default: break;
    }
  }
  // The flag is tested only here, after the block has been read to its end. Returning earlier
  // would leave the rest of its pairs to the enclosing reader, which would take them for its own.
  if (!present) return std::optional<objects::TableFormat>{};
  return std::optional<objects::TableFormat>(std::move(f));
}

// Pairs are sorted by the latest subclass marker, because the same code has another meaning under
// each: 90 is the column count in the linked table data and the number of merged ranges in the
// formatted data. Each count is accepted only when the section before it is complete, as traced at
// the counts below.
Result<objects::TableContent> read_table_content(SectionReader& sr) {
  DxfStreamReader& s = sr.stream;
  objects::TableContent out;
  objects::TableContentData& d = out.data;
  std::string subclass;
  bool seen_subclass = false;
  std::optional<std::uint32_t> column_count;
  std::optional<std::uint32_t> row_count;
  std::uint32_t linked_left = 0;
  std::uint32_t ranges_left = 0;
  std::optional<entities::CellRange> open_range;
  for (;;) {
    auto next = next_table_pair(s);
    if (!next) return Unexpected(next.error());
    if (!*next) break;
    const DxfCodePair& p = **next;
    auto head = read_table_object_head_pair(s, p, out);
    if (!head) return Unexpected(head.error());
    if (*head) continue;
    if (p.code == 100) {
      subclass = p.value;
      seen_subclass = true;
      continue;
    }
    // Before the first marker 330 is the owner, and the first nonzero one stands. Afterwards the
    // same code can be an owned handle.
    if (p.code == 330 && !seen_subclass && out.owner == 0) {
      out.owner = parse_handle(p.value);
      continue;
    }
    if (subclass == "AcDbLinkedData") {
      if (p.code == 1) d.name = p.value;
      if (p.code == 300) d.description = p.value;
    } else if (subclass == "AcDbTableContent") {
      if (p.code == 340) d.table_style = parse_handle(p.value);
    } else if (subclass == "AcDbLinkedTableData") {
      switch (p.code) {
        case 90:
          if (!column_count) column_count = table_non_negative(p);
          break;
        case 300:
          if (p.value == "COLUMN") {
            auto col = read_table_column(s);
            if (!col) return Unexpected(col.error());
            d.columns.push_back(std::move(*col));
          }
          break;
        case 91:
          // The row count is taken only when as many columns were read as announced. With 3
          // announced and 2 read it stays unset, and then the handle count in 92 is not accepted
          // either. The rows themselves are read regardless.
          if (!row_count && column_count && *column_count == d.columns.size()) row_count = table_non_negative(p);
          break;
        case 301:
          if (p.value == "ROW") {
            auto row = read_table_row(s);
            if (!row) return Unexpected(row.error());
            d.rows.push_back(std::move(*row));
          }
          break;
        case 92:
          if (row_count && *row_count == d.rows.size()) linked_left = table_non_negative(p);
          break;
        case 330:
        case 340:
        case 360:
          if (linked_left > 0) {
            // Each handle pair uses up one of the announced number, a zero handle included,
            // although that one is not stored. Further handles are ignored.
            --linked_left;
            if (const Handle h = parse_handle(p.value); h != 0) d.owned_handles.push_back(h);
          }
          break;
        default: break;
      }
    } else if (subclass == "AcDbFormattedTableData") {
      switch (p.code) {
        case 1:
          if (p.value == "TABLEFORMAT_BEGIN") {
            auto f = read_table_format(s);
            if (!f) return Unexpected(f.error());
            d.format = std::move(*f);
          }
          break;
        case 90: ranges_left = table_non_negative(p); break;
        case 91:
          // A range is collected over four pairs, 91 to 94, and stored by the last. With 90 = 1,
          // the values 0, 0, 0, 2 give one range over row 0 and columns 0 to 2. A 91 coming while
          // a range is open just corrects its top row.
          if (open_range) {
            open_range->top_row = table_non_negative(p);
          } else if (ranges_left > 0) {
            open_range = entities::CellRange{table_non_negative(p), 0, 0, 0};
          }
          break;
        case 92:
          if (open_range) open_range->left_column = table_non_negative(p);
          break;
        case 93:
          if (open_range) open_range->bottom_row = table_non_negative(p);
          break;
        case 94:
          if (open_range) {
            open_range->right_column = table_non_negative(p);
            d.merged_ranges.push_back(*open_range);
            open_range.reset();
            // Lowered only when a range is complete, so ranges beyond the announced number cannot
            // be opened.
            if (ranges_left > 0) --ranges_left;
          }
          break;
        default: break;
      }
    }
  }
  // Done after the loop, since the canonical form needs the complete list of ranges.
  d.merged_ranges = d.canonical_merged_ranges();
  return out;
}

// The functions from here on give the record readers the common signature of the dispatch table:
// they pass an error through and box the record on success.
ObjectReadResult read_table_content_object(SectionReader& sr, const ObjectReadInput&) {
  auto c = read_table_content(sr);
  if (!c) return Unexpected(c.error());
  return boxed_object(std::move(*c));
}

ObjectReadResult read_table_style_object(SectionReader& sr, const ObjectReadInput&) {
  auto t = read_table_style_record(sr);
  if (!t) return Unexpected(t.error());
  return boxed_object(std::move(*t));
}

// Unlike its neighbours it uses the input, since a field needs the document and the file version
// to be read.
ObjectReadResult read_field_object(SectionReader& sr, const ObjectReadInput& in) {
  auto f = read_field_record(sr, in.doc, in.dxf_version);
  if (!f) return Unexpected(f.error());
  return boxed_object(std::move(*f));
}

ObjectReadResult read_field_list_object(SectionReader& sr, const ObjectReadInput&) {
  auto l = read_field_list_record(sr);
  if (!l) return Unexpected(l.error());
  return boxed_object(std::move(*l));
}

}  // namespace drevanto::io::dxf::reader
