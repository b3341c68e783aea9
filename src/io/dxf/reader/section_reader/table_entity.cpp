// ACAD_TABLE records: the block-reference part, the table-wide settings and overrides, then one
// run of pairs per cell (row-major). Cells are gathered flat and laid out over the rows at the
// end; rows and columns come only from the heights and widths the record holds, never from its
// declared counts.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "entities/table.hpp"
#include "io/dxf/reader/section_reader/entity_fields.hpp"
#include "io/dxf/reader/section_reader/entity_readers.hpp"

namespace drevanto::io::dxf::reader {

// Accepts a word with exactly one bit set, up to 32: 8 gives 8, while 6 (two bits), 64 and 0 all
// give 0.
std::uint8_t unit_type_from_bits(std::uint32_t word) {
  return std::has_single_bit(word) && word <= 32u ? static_cast<std::uint8_t>(word) : 0;
}

// Same rule with a limit of 512, which no longer fits in a byte, hence the wider result.
std::uint16_t value_type_from_bits(std::uint32_t word) {
  return std::has_single_bit(word) && word <= 512u ? static_cast<std::uint16_t>(word) : 0;
}

namespace {

namespace table_ents = entities;

std::optional<std::int32_t> table_int(const DxfCodePair& p) { return field_detail::integer_of<std::int32_t>(p); }

// Set bits among `first` .. `first + 2` of a word.
std::size_t table_bits_of_group(std::int32_t word, int first) {
  // The cast comes first so that the shift works on plain bits. For a word of 0x1800 and `first`
  // 11, the shift leaves 3, which has two bits set.
  return static_cast<std::size_t>(std::popcount((static_cast<std::uint32_t>(word) >> first) & 0x7u));
}

// The override bit a cell-level code sets (0 for codes that are not style overrides).
std::int32_t table_cell_override_bit(std::int32_t code) {
  switch (code) {
    case 170: return 0x1;
    case 283: return 0x2;
    case 63: return 0x4;
    case 64: return 0x8;
    case 7: return 0x10;
    case 140: return 0x20;
    case 69: return 0x40;
    case 65: return 0x80;
    case 66: return 0x100;
    case 68: return 0x200;
    // An edge's line weight and visibility share one bit, whereas its colour has a bit of its own
    // (69 gives 0x40 for the top edge).
    case 279:
    case 289: return 0x400;
    case 275:
    case 285: return 0x800;
    case 276:
    case 286: return 0x1000;
    case 278:
    case 288: return 0x2000;
    default: return 0;
  }
}

// State of one record while its pairs stream in. `take` routes each pair to the table or to the
// current cell, and `finish` must run once after the last pair, since rows, columns and points
// reach the table only there.
struct TableReading {
  table_ents::Table& t;
  std::string marker;
  EntityGraphicsReading graphics;
  PointAccumulator insertion, direction, normal;
  // Not used to create columns; it only says how many cells make up a row when they are laid out.
  std::optional<std::int32_t> declared_columns;
  // Set by the first 171 and not cleared again: from then on, pairs not claimed earlier in `take`
  // belong to cells.
  bool cell_level = false;
  // True from a 301 until the next 304 or the next cell. Several codes change meaning with it.
  bool value_open = false;
  // Engaged by each 171, so it holds a cell whenever `cell_pair` handles another code.
  std::optional<table_ents::TableCell> cell;
  std::vector<table_ents::TableCell> cells;
  // Index of the attribute whose text the next 300 supplies. An index stays usable when the
  // attribute list grows, which a pointer would not.
  std::optional<std::size_t> attribute_at;
  std::vector<double> heights, widths;

  // The parts of the cell's first content, made on first use.
  table_ents::CellContentExtras& content() {
    if (cell->contents.empty()) cell->contents.emplace_back();
    return cell->contents.front().rare_mut();
  }
  // Values of a block whose format word has bit 0 set are not stored.
  bool value_locked() {
    // The flags come from a 93 within the block, so only values that follow that 93 are held back.
    return !cell->contents.empty() && (cell->contents.front().rare().value.format_flags & 1u) != 0;
  }

  // Makes the cell's override on first use, with a text height of 0.18 and by-block border
  // colours, and adds the bit for `code`. Calling it therefore marks the property as overridden,
  // which is why many callers check the value first.
  table_ents::CellStyleOverride& style(std::int32_t code) {
    if (!cell->style_override) {
      table_ents::CellStyleOverride o;
      o.text_height = 0.18;
      for (table_ents::CellBorder* b : {&o.top_border, &o.right_border, &o.bottom_border, &o.left_border}) b->color = Color::by_block();
      cell->style_override = o;
    }
    // Bits accumulate over the cell: a 170 and then a 140 give 0x1 | 0x20 = 0x21.
    cell->style_override->flags |= table_cell_override_bit(code);
    return *cell->style_override;
  }

  void close_cell() {
    // Moving out of an optional leaves it engaged, so without the reset below a second call would
    // store an emptied cell again.
    if (cell) cells.push_back(std::move(*cell));
    cell.reset();
  }

  // Codes that mean the same before and after the first cell. They are tried before the split into
  // levels, so a height or width counts wherever it stands.
  PairTaken any_level(const DxfCodePair& p) {
    switch (p.code) {
      case 10: case 20: case 30: insertion.take(p); return PairTaken::Yes;
      case 210: case 220: case 230: normal.take(p); return PairTaken::Yes;
      // Each real value makes one row, just as each 142 makes one column.
      case 141: if (p.is_real()) heights.push_back(p.real); return PairTaken::Yes;
      case 142: if (p.is_real()) widths.push_back(p.real); return PairTaken::Yes;
      case 342:
        if (const auto h = common_handle_text(p.value)) t.style_handle = *h;
        return PairTaken::Yes;
      default: return PairTaken::No;
    }
  }

  // Handles pairs before the first 171. Order matters: a 93, 94, 95 or 96 must come before the
  // values it governs, because those values are taken only once their container exists.
  PairTaken table_level(const DxfCodePair& p) {
    // Taken before the switch and not refreshed; the 93 branch, which replaces or removes the
    // override, returns without using it again.
    table_ents::TableStyleOverride* o = t.table_style_override ? &*t.table_style_override : nullptr;
    switch (p.code) {
      case 2: t.block_name = p.value; return PairTaken::Yes;
      case 11: case 21: case 31: direction.take(p); return PairTaken::Yes;
      case 90:
        if (const auto v = table_int(p)) t.value_flags = *v;
        return PairTaken::Yes;
      case 91: return PairTaken::Yes;  // rows come from the heights
      case 92:
        // A negative count becomes 0, which later places every cell in the first row.
        if (const auto v = table_int(p)) declared_columns = *v < 0 ? 0 : *v;
        return PairTaken::Yes;
      case 93:
        if (const auto v = table_int(p)) {
          // A non-zero word starts an empty override, discarding what an earlier one gathered;
          // zero removes it.
          if (*v != 0) {
            t.table_style_override = table_ents::TableStyleOverride{};
            t.table_style_override->flags = *v;
          } else {
            t.table_style_override.reset();
          }
        }
        return PairTaken::Yes;
      case 94: take_border_word(p, t.border_color_overrides); return PairTaken::Yes;
      case 95: take_border_word(p, t.border_line_weight_overrides); return PairTaken::Yes;
      case 96: take_border_word(p, t.border_visibility_overrides); return PairTaken::Yes;
      case 280:
        // With an override open, 280 is the title switch and 2 leaves it unchanged. Without one it
        // is the data version, so the position of 280 relative to 93 decides its meaning.
        if (o != nullptr) {
          if (const auto v = p.as_int16(); v && *v != 2) o->title_suppressed = *v != 0;
        } else if (const auto v = p.as_int16()) {
          t.data_version = static_cast<std::uint8_t>(*v);
        }
        return PairTaken::Yes;
      case 281:
        if (o != nullptr)
          if (const auto v = p.as_int16(); v && *v != 2) o->header_suppressed = *v != 0;
        return PairTaken::Yes;
      case 343:
        if (const auto h = common_handle_text(p.value)) t.block_record_handle = *h;
        return PairTaken::Yes;
      case 1: return PairTaken::Yes;
      default: break;
    }
    if (o != nullptr) {
      switch (p.code) {
        case 7: o->text_style_names.push_back(p.value); return PairTaken::Yes;
        case 40: if (p.is_real()) o->horizontal_cell_margin = p.real; return PairTaken::Yes;
        case 41: if (p.is_real()) o->vertical_cell_margin = p.real; return PairTaken::Yes;
        case 70:
          if (const auto v = p.as_int16()) o->flow_direction = static_cast<std::uint16_t>(*v);
          return PairTaken::Yes;
        case 140: if (p.is_real()) o->text_heights.push_back(p.real); return PairTaken::Yes;
        case 170:
          if (const auto v = p.as_int16()) o->alignments.push_back(*v);
          return PairTaken::Yes;
        case 283:
          if (const auto v = p.as_int16(); v && *v != 2) o->fill_flags.push_back(*v != 0);
          return PairTaken::Yes;
        case 63:
          // Code 63 feeds two lists. The override flags say how many fill colours to expect, and
          // later ones fall through to the border colours. With flags 0x1800 two are expected, so
          // a third 63 is a border colour if a non-zero 94 came first.
          if (o->background_colors.size() < table_bits_of_group(o->flags, 11)) {
            if (const auto v = p.as_int16()) o->background_colors.push_back(Color::from_index(*v));
            return PairTaken::Yes;
          }
          break;
        case 64:
          // The same split for text colours, counted from bits 5 to 7.
          if (o->text_colors.size() < table_bits_of_group(o->flags, 5)) {
            if (const auto v = p.as_int16()) o->text_colors.push_back(Color::from_index(*v));
            return PairTaken::Yes;
          }
          break;
        default: break;
      }
    }
    // Reached by 63 and 64 only when the override has not claimed them. Without a border word the
    // pair is not taken here.
    if ((p.code >= 63 && p.code <= 69 && p.code != 67) && t.border_color_overrides) {
      if (const auto v = p.as_int16()) t.border_color_overrides->values.push_back(Color::from_index(*v));
      return PairTaken::Yes;
    }
    if (p.code >= 274 && p.code <= 279 && t.border_line_weight_overrides) {
      if (const auto v = p.as_int16()) t.border_line_weight_overrides->values.push_back(LineWeight::from_dxf_value(*v));
      return PairTaken::Yes;
    }
    if (p.code >= 284 && p.code <= 289 && t.border_visibility_overrides) {
      if (const auto v = p.as_int16()) t.border_visibility_overrides->values.push_back(*v != 0);
      return PairTaken::Yes;
    }
    return PairTaken::No;
  }

  template <class T>
  void take_border_word(const DxfCodePair& p, std::optional<table_ents::TableBorderOverrides<T>>& out) {
    const auto v = table_int(p);
    if (!v) return;
    // As with the table override, a non-zero word starts an empty list and zero drops the existing
    // one; a pair without an integer changes nothing.
    if (*v != 0) {
      out = table_ents::TableBorderOverrides<T>{};
      out->flags = static_cast<std::uint32_t>(*v);
    } else {
      out.reset();
    }
  }

  // The last digit picks the edge and the hundreds and tens pick the property: 65 is the right
  // edge's colour, 276 the bottom edge's line weight and 288 the left edge's visibility.
  void border(const DxfCodePair& p) {
    table_ents::CellStyleOverride& o = style(p.code);
    table_ents::CellBorder* b = nullptr;
    switch (p.code % 10) {
      case 9: b = &o.top_border; break;
      case 5: b = &o.right_border; break;
      case 6: b = &o.bottom_border; break;
      case 8: b = &o.left_border; break;
      default: return;
    }
    // The last case is inverted: the pair holds visibility, so 0 means hidden.
    if (p.code < 100) take_color_index(p, b->color);
    else if (p.code < 280) take_line_weight(p, b->line_weight);
    else if (const auto v = p.as_int16()) b->hidden = *v == 0;
  }

  void start_value_block() {
    table_ents::CellContentExtras& c = content();
    cell->contents.front().has_value = true;
    // Starting from a fresh value also clears the format flags, so a lock set by an earlier block
    // does not carry over.
    c.value = table_ents::FieldValue{};
    value_open = true;
  }

  // Needs an open cell, which `take` ensures by sending a 171 here first. Many codes have one
  // meaning inside a value block and another outside it.
  PairTaken cell_pair(const DxfCodePair& p) {
    switch (p.code) {
      case 171: {
        // The previous cell is stored before its successor is created; the value and attribute
        // state is cleared below so that nothing leaks into the new cell.
        close_cell();
        cell.emplace();
        const auto v = p.as_int16();
        // Anything other than 2, including a missing number, counts as type 1.
        cell->cell_type = v && *v == 2 ? 2 : 1;
        value_open = false;
        attribute_at.reset();
        return PairTaken::Yes;
      }
      case 1:
      case 2: {
        table_ents::CellContentExtras& c = content();
        if (value_open) {
          // Text may be split over several pairs, so it is appended: \"abc\" in a 2 and \"def\" in
          // a 1 give \"abcdef\". In a locked block the 1 is skipped but the 2 is still added.
          if (p.code == 2 || !value_locked()) c.value.text += p.value;
        } else {
          c.text += p.value;
        }
        // Text arriving while the value type is still 0 sets both the type and its raw word to 4.
        if (c.value.value_type == 0) c.value.value_type = c.value.raw_data_type = 4;
        return PairTaken::Yes;
      }
      case 7: style(p.code).text_style = p.value; return PairTaken::Yes;
      case 170:
        if (const auto v = p.as_int16()) style(p.code).alignment = static_cast<std::uint16_t>(*v);
        return PairTaken::Yes;
      case 140:
        // Inside a value block this is the value's number; outside it is the cell's text height,
        // and only then is an override bit set.
        if (value_open) {
          if (p.is_real() && !value_locked()) content().value.number = p.real;
        } else if (p.is_real()) {
          style(p.code).text_height = p.real;
        }
        return PairTaken::Yes;
      case 11: case 21: case 31:
        // Outside a value block these are still the table's direction, even after the cells have
        // begun.
        if (!value_open) {
          direction.take(p);
        } else if (p.is_real() && !value_locked()) {
          Vector3& pt = content().value.rare_mut().point;
          (p.code == 11 ? pt.x : p.code == 21 ? pt.y : pt.z) = p.real;
        }
        return PairTaken::Yes;
      case 63: take_color_index(p, style(p.code).fill_color); return PairTaken::Yes;
      case 64: take_color_index(p, style(p.code).text_color); return PairTaken::Yes;
      case 65: case 66: case 68: case 69:
      case 275: case 276: case 278: case 279:
      case 285: case 286: case 288: case 289: border(p); return PairTaken::Yes;
      case 283:
        // Inverted: 0 in the file means that the fill is off.
        if (const auto v = p.as_int16()) style(p.code).fill_disabled = *v == 0;
        return PairTaken::Yes;
      case 90:
        // The raw word is kept beside the decoded type, so a word that decodes to 0 is not lost at
        // this point. Outside a value block the pair is consumed without effect.
        if (value_open)
          if (const auto v = table_int(p)) {
            table_ents::FieldValue& fv = content().value;
            fv.raw_data_type = static_cast<std::uint32_t>(*v);
            fv.value_type = value_type_from_bits(fv.raw_data_type);
          }
        return PairTaken::Yes;
      case 93:
        if (value_open)
          if (const auto v = table_int(p)) content().value.format_flags = static_cast<std::uint32_t>(*v);
        return PairTaken::Yes;
      case 94:
        if (value_open)
          if (const auto v = table_int(p)) {
            table_ents::FieldValue& fv = content().value;
            fv.raw_unit_type = static_cast<std::uint32_t>(*v);
            fv.unit_type = unit_type_from_bits(fv.raw_unit_type);
          }
        return PairTaken::Yes;
      case 91:
        if (const auto v = table_int(p)) {
          // Outside a value block this writes the same field as 177, so the later of the two wins.
          if (!value_open) cell->override_flags = *v;
          else if (!value_locked()) content().value.number = *v;
        }
        return PairTaken::Yes;
      case 92:
        if (const auto v = table_int(p)) {
          if (!value_open) cell->edge_flags = *v;
          else content().value.rare_mut().data_size = *v;
        }
        return PairTaken::Yes;
      case 144: take_real(p, cell->block_scale); return PairTaken::Yes;
      case 145: take_real(p, cell->rotation); return PairTaken::Yes;
      case 172:
        if (const auto v = p.as_int16()) cell->flags = static_cast<std::uint8_t>(*v);
        return PairTaken::Yes;
      case 173:
        if (const auto v = p.as_int16()) cell->merged = *v;
        return PairTaken::Yes;
      case 174:
        if (const auto v = p.as_int16()) cell->autofit = *v != 0 ? 1 : 0;
        return PairTaken::Yes;
      case 175:
        if (const auto v = table_int(p)) cell->column_span = *v;
        return PairTaken::Yes;
      case 176:
        if (const auto v = table_int(p)) cell->row_span = *v;
        return PairTaken::Yes;
      case 177:
        if (const auto v = table_int(p)) cell->override_flags = *v;
        return PairTaken::Yes;
      case 178:
        if (const auto v = p.as_int16()) cell->virtual_edge = static_cast<std::uint8_t>(*v);
        return PairTaken::Yes;
      // Ends the wait for an attribute's text, so a following 300 is read as a format string.
      case 179: attribute_at.reset(); return PairTaken::Yes;
      case 300:
        // A 300 does not create content. After a 331 the first 300 is that attribute's text; the
        // index is then cleared, so the next 300 becomes the value's format string.
        if (!cell->contents.empty()) {
          table_ents::CellContentExtras& c = cell->contents.front().rare_mut();
          if (attribute_at) {
            if (*attribute_at < c.attributes.size()) c.attributes[*attribute_at].text = p.value;
          } else {
            c.value.rare_mut().format_string = p.value;
          }
        }
        attribute_at.reset();
        return PairTaken::Yes;
      case 301: start_value_block(); return PairTaken::Yes;
      case 302:
        if (value_open && !cell->contents.empty()) cell->contents.front().rare_mut().value.value_string = p.value;
        return PairTaken::Yes;
      case 304: value_open = false; return PairTaken::Yes;
      case 310:
        if (value_open && !value_locked()) append_hex_bytes(content().value.rare_mut().data, p.value);
        return PairTaken::Yes;
      case 330:
        if (value_open)
          if (const auto h = common_handle_text(p.value)) content().value.rare_mut().handle = *h;
        return PairTaken::Yes;
      case 331:
        if (const auto h = common_handle_text(p.value)) {
          table_ents::CellContentExtras& c = content();
          // The attribute starts with empty text, and its index is remembered for the 300 that
          // follows.
          c.attributes.push_back({std::string{}, *h});
          attribute_at = c.attributes.size() - 1;
        }
        return PairTaken::Yes;
      case 340:
        if (const auto h = common_handle_text(p.value)) content().block_handle = *h;
        return PairTaken::Yes;
      case 344:
        // A zero handle means no field, so it does not overwrite the stored one or create content.
        if (const auto h = common_handle_text(p.value); h && *h != 0) content().field_handle = *h;
        return PairTaken::Yes;
      // Left to the shared reading. Every other unknown code is consumed here, unlike at table
      // level, where it is passed on.
      case 8:
      case 1001: return PairTaken::No;
      default: return PairTaken::Yes;
    }
  }

  // The order of the tests matters: graphics first, then subclass markers, then the shared entity
  // part, and only after those the table's own codes, some of which reuse the same numbers.
  PairTaken take(const DxfCodePair& p) {
    // Graphics bytes without a declared size are kept as an empty block.
    if (graphics.take(p)) return PairTaken::Yes;
    if (p.code == 100) {
      marker = trim_unicode(p.value);
      return PairTaken::No;  // the graphics reading follows the marker too
    }
    // The entity part (graphics size and bytes, common groups) is the shared routine's.
    if (marker == "AcDbEntity") return PairTaken::No;
    if (any_level(p) == PairTaken::Yes) return PairTaken::Yes;
    // Set before the dispatch so that the first 171 itself reaches `cell_pair` and opens the cell.
    if (p.code == 171) cell_level = true;
    return cell_level ? cell_pair(p) : table_level(p);
  }

  void finish() {
    if (!graphics.declared && !graphics.bytes.empty()) graphics.declared = 0;
    graphics.finish(t.common);
    // The last cell has no following 171 to close it, so it must be stored before the layout
    // below.
    close_cell();
    t.columns.clear();
    t.columns.reserve(widths.size());
    for (const double w : widths) {
      table_ents::TableColumn c;
      c.width = w;
      t.columns.push_back(std::move(c));
    }
    t.rows.clear();
    t.rows.reserve(heights.size());
    for (const double h : heights) {
      table_ents::TableRow r;
      r.height = h;
      t.rows.push_back(std::move(r));
    }
    // The declared count, when present, sets the row length even if it differs from the number of
    // widths. With 3 columns, cell 7 goes to row 7 / 3 = 2; with 0, every cell goes to row 0,
    // which also avoids dividing by zero.
    const std::size_t n = declared_columns ? static_cast<std::size_t>(*declared_columns) : t.columns.size();
    // Without heights there are no rows, so the gathered cells are not placed anywhere.
    if (!t.rows.empty()) {
      for (std::size_t k = 0; k < cells.size(); ++k) {
        const std::size_t row = n == 0 ? 0 : k / n;
        if (row >= t.rows.size()) break;  // surplus cells are dropped
        t.rows[row].cells.push_back(std::move(cells[k]));
      }
    }
    insertion.apply_to(t.insertion_point);
    direction.apply_to(t.horizontal_direction);
    normal.apply_to(t.normal);
    // Worked out last, once the rows hold their cells, and with no earlier ranges left in the
    // table.
    t.merged_ranges.clear();
    t.merged_ranges = t.canonical_merged_ranges();
  }
};

}  // namespace

// Feeds the record's pairs to a `TableReading`, which writes into `t` by reference; `t` is
// therefore moved out only after `finish`. If reading fails, the error is returned and the partly
// filled table is discarded.
EntityReadResult read_table_entity(SectionReader& sr, const EntityReadInput&) {
  table_ents::Table t;
  TableReading reading{t};
  auto ok = read_own_pairs(sr, t.common, [&](const DxfCodePair& p) -> Result<PairTaken> { return reading.take(p); });
  if (!ok) return Unexpected(ok.error());
  reading.finish();
  return boxed_entity(std::move(t));
}

}  // namespace drevanto::io::dxf::reader
