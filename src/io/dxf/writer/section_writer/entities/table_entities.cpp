/*
 * Writes a table entity, with its style overrides, cells and typed cell values, as DXF groups.
 * write_table puts out the head, the block reference and the table-wide groups, then walks the
 * cells row by row through write_table_cell_value, which in turn uses write_ac_value for typed
 * values and write_cell_overrides for styles. The bit words from table_override_flags are both
 * written and used to choose the override groups, so the two always agree. Merged ranges are first
 * spread over a flat index of cells, which gives each cell its place in a merge. The release
 * changes much of the layout: before 2000 the table becomes a plain insert, and value blocks
 * appear from AC1021.
 */
#include "io/dxf/writer/section_writer/entities/table_entities.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "io/dxf/writer/section_writer/entities/count_groups.hpp"
#include "io/dxf/writer/section_writer/entities/entity_head.hpp"
#include "io/dxf/writer/section_writer/release_proxies.hpp"

namespace drevanto::io::dxf::writer {
namespace {

// Longest piece in bytes, not characters; text of exactly this size still fits a single 1 group.
constexpr std::size_t kTextPiece = 250;

// Fewer than 251 bytes: one 1 group; longer: 2 groups of at most 250 bytes cut at character
// starts, the rest as the final 1.
WriteResult write_text_pieces(DxfTextWriter& w, std::string_view text) {
  while (text.size() > kTextPiece) {
    // Steps back from byte 250 while that byte continues a character, so no character is split
    // between groups. Reading text[n] is in range because the loop only runs while the text is
    // longer than 250 bytes. Plain ASCII of 600 bytes gives pieces of 250, 250 and a final 100.
    std::size_t n = kTextPiece;
    while (n > 0 && is_utf8_continuation(text[n])) --n;
    if (n == 0) n = kTextPiece;  // continuation bytes only: cut at the full length
    DXF_TRY(w.write_string(2, text.substr(0, n)));
    text.remove_prefix(n);
  }
  // Always written, even for empty text. After a split it is never empty, since each pass removes
  // at most 250 bytes from a longer text.
  return w.write_string(1, text);
}

// The limits are tested before the cast because converting an out-of-range double to an integer is
// undefined in C++. NaN gives 0, 3e9 gives 2147483647, and values in range are truncated toward
// zero, so 2.9 gives 2.
std::int32_t to_i32_saturating(double x) {
  if (std::isnan(x)) return 0;
  if (x >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  if (x <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(x);
}


// Returns null past the end, letting callers supply a default for a set bit that has no stored
// value. The pointer refers into the list and holds only while the list is unchanged.
template <typename T>
const T* kth(const std::vector<T>& list, std::size_t k) {
  return k < list.size() ? &list[k] : nullptr;
}

std::int16_t aci(const Color* c) { return c != nullptr ? c->approximate_index() : 0; }

// The groups of three bits of the 93 word (title, header, data), each k-th set bit taking the
// k-th list element or the default.
template <typename Write>
WriteResult for_each_row_bit(std::uint32_t word, int first_bit, Write write) {
  // k counts set bits, not bit positions, because the override lists are packed. With first_bit 5
  // and only bits 5 and 7 set, write is called with 0 and then 1.
  std::size_t k = 0;
  for (int bit = first_bit; bit < first_bit + 3; ++bit) {
    if ((word & (1u << bit)) == 0) continue;
    DXF_TRY(write(k));
    ++k;
  }
  return {};
}

// Every bit set in the words must yield its group, even when the matching override data is absent,
// as happens when the words come from the legacy fields. Defaults fill such gaps: kNone stands in
// for the missing style override, and short lists fall back per element.
WriteResult write_table_overrides(DxfSectionWriter& s, const entities::Table& t, const std::array<std::int32_t, 4>& words) {
  DxfTextWriter& w = s.w;
  static const entities::TableStyleOverride kNone{};
  const entities::TableStyleOverride& o = t.table_style_override ? *t.table_style_override : kNone;
  const auto w93 = static_cast<std::uint32_t>(words[0]);
  if (w93 & 0x1) DXF_TRY(w.write_bool(280, o.title_suppressed));
  if (w93 & 0x2) DXF_TRY(w.write_bool(281, o.header_suppressed));
  if (w93 & 0x4) DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(o.flow_direction.value_or(0))));
  if (w93 & 0x8) DXF_TRY(w.write_double(40, o.horizontal_cell_margin.value_or(0.0)));
  if (w93 & 0x10) DXF_TRY(w.write_double(41, o.vertical_cell_margin.value_or(0.0)));
  DXF_TRY(for_each_row_bit(w93, 5, [&](std::size_t k) { return w.write_i16(64, aci(kth(o.text_colors, k))); }));
  DXF_TRY(for_each_row_bit(w93, 8, [&](std::size_t k) {
    return w.write_bool(283, k < o.fill_flags.size() && o.fill_flags[k]);
  }));
  DXF_TRY(for_each_row_bit(w93, 11, [&](std::size_t k) { return w.write_i16(63, aci(kth(o.background_colors, k))); }));
  DXF_TRY(for_each_row_bit(w93, 14, [&](std::size_t k) {
    const std::int16_t* a = kth(o.alignments, k);
    return w.write_i16(170, a != nullptr ? *a : 0);
  }));
  DXF_TRY(for_each_row_bit(w93, 17, [&](std::size_t k) {
    // The name is chosen in three steps: a stored name that is not empty, then the name found for
    // the stored handle, then Standard. A handle unknown to the section writer also ends at
    // Standard, so the group always has a name.
    std::string_view name = "Standard";
    if (const std::string* n = kth(o.text_style_names, k); n != nullptr && !n->empty()) {
      name = *n;
    } else if (const Handle* h = kth(o.text_style_handles, k); h != nullptr) {
      if (auto it = s.text_style_names.find(*h); it != s.text_style_names.end()) name = it->second;
    }
    return w.write_string(7, name);
  }));
  DXF_TRY(for_each_row_bit(w93, 20, [&](std::size_t k) {
    const double* hgt = kth(o.text_heights, k);
    return w.write_double(140, hgt != nullptr ? *hgt : 0.0);
  }));

  // Each border word uses 18 bits, three runs of six edges, and i % 6 picks the code of the edge.
  // Bit 9 is edge 3 of the second run, so its colour goes to 63, its line weight to 277 and its
  // visibility to 287. As above, k counts only the set bits and restarts for each word.
  static constexpr std::int32_t kColorCodes[6] = {64, 65, 66, 63, 68, 69};
  const auto w94 = static_cast<std::uint32_t>(words[1]);
  const auto w95 = static_cast<std::uint32_t>(words[2]);
  const auto w96 = static_cast<std::uint32_t>(words[3]);
  std::size_t k = 0;
  for (int i = 0; i < 18; ++i) {
    if ((w94 & (1u << i)) == 0) continue;
    const Color* c = t.border_color_overrides ? kth(t.border_color_overrides->values, k) : nullptr;
    DXF_TRY(w.write_i16(kColorCodes[i % 6], aci(c)));
    ++k;
  }
  k = 0;
  for (int i = 0; i < 18; ++i) {
    if ((w95 & (1u << i)) == 0) continue;
    const LineWeight* lw = t.border_line_weight_overrides ? kth(t.border_line_weight_overrides->values, k) : nullptr;
    // A set bit without a stored weight writes -1.
    DXF_TRY(w.write_i16(274 + i % 6, lw != nullptr ? lw->dxf_value() : std::int16_t{-1}));
    ++k;
  }
  k = 0;
  for (int i = 0; i < 18; ++i) {
    if ((w96 & (1u << i)) == 0) continue;
    // An edge whose bit is set but which has no stored value counts as visible.
    const bool v = t.border_visibility_overrides && k < t.border_visibility_overrides->values.size()
                       ? static_cast<bool>(t.border_visibility_overrides->values[k])
                       : true;
    DXF_TRY(w.write_bool(284 + i % 6, v));
    ++k;
  }
  return {};
}

struct BorderCodes {
  std::int32_t color, weight, visible;
};

// The weight switch governs two groups, line weight and visibility, so a cell has no separate flag
// for the latter. The model stores hidden while the group states visible, hence the negation.
WriteResult write_border(DxfTextWriter& w, const entities::CellBorder& b, const BorderCodes& codes, bool color,
                         bool weight) {
  if (color) DXF_TRY(w.write_aci_color(codes.color, b.color));
  if (weight) {
    DXF_TRY(w.write_i16(codes.weight, b.line_weight.dxf_value()));
    DXF_TRY(w.write_bool(codes.visible, !b.hidden));
  }
  return {};
}

WriteResult write_cell_overrides(DxfTextWriter& w, const entities::CellStyleOverride& o) {
  static constexpr BorderCodes kTop{69, 279, 289}, kRight{65, 275, 285}, kBottom{66, 276, 286}, kLeft{68, 278, 288};
  // Zero flags mean that no property is singled out, so the whole style is written. The text style
  // is the one exception: an empty name is left out.
  if (o.flags == 0) {
    if (!o.text_style.empty()) DXF_TRY(w.write_string(7, o.text_style));
    DXF_TRY(w.write_double(140, o.text_height));
    DXF_TRY(w.write_i16(170, static_cast<std::int16_t>(o.alignment)));
    DXF_TRY(w.write_aci_color(64, o.text_color));
    DXF_TRY(w.write_aci_color(63, o.fill_color));
    DXF_TRY(w.write_bool(283, !o.fill_disabled));
    DXF_TRY(write_border(w, o.top_border, kTop, true, true));
    DXF_TRY(write_border(w, o.right_border, kRight, true, true));
    DXF_TRY(write_border(w, o.bottom_border, kBottom, true, true));
    return write_border(w, o.left_border, kLeft, true, true);
  }
  // With a mask, only the flagged properties go out, and in a different order from the full form
  // above.
  const auto f = static_cast<std::uint32_t>(o.flags);
  if (f & 0x1) DXF_TRY(w.write_i16(170, static_cast<std::int16_t>(o.alignment)));
  if (f & 0x2) DXF_TRY(w.write_bool(283, !o.fill_disabled));
  if (f & 0x4) DXF_TRY(w.write_aci_color(63, o.fill_color));
  if (f & 0x8) DXF_TRY(w.write_aci_color(64, o.text_color));
  if ((f & 0x10) && !o.text_style.empty()) DXF_TRY(w.write_string(7, o.text_style));
  if (f & 0x20) DXF_TRY(w.write_double(140, o.text_height));
  // Colour bits run from 0x40 to 0x200 and weight bits from 0x400 to 0x2000, both in the order
  // top, right, bottom, left. Flags of 0x440 write 69, 279 and 289 for the top border and nothing
  // for the other three.
  DXF_TRY(write_border(w, o.top_border, kTop, f & 0x40, f & 0x400));
  DXF_TRY(write_border(w, o.right_border, kRight, f & 0x80, f & 0x800));
  DXF_TRY(write_border(w, o.bottom_border, kBottom, f & 0x100, f & 0x1000));
  return write_border(w, o.left_border, kLeft, f & 0x200, f & 0x2000);
}

// A string value with its typed text but no formatted text, and no format to apply.
bool shows_its_string(const entities::FieldValue& v) {
  // Both string types count. Unit type 12 is ruled out below because write_ac_value omits the 302
  // group for it, so filling in a formatted text would have no effect.
  const bool string_type = v.raw_data_type == 4 || v.raw_data_type == 512;
  return string_type && (v.format_flags & 1) == 0 && v.value_string.empty() && !v.text.empty() &&
         v.rare().format_string.empty() && v.raw_unit_type != 12;
}

}  // namespace

// Each word is chosen on its own: the flags of a present override structure win over the legacy
// word in that position. A table may thus mix sources, which is why write_table_overrides must
// cope with bits that lack data.
std::array<std::int32_t, 4> table_override_flags(const entities::Table& t) {
  const auto& legacy = t.legacy_override_words;
  return {t.table_style_override ? t.table_style_override->flags : legacy[0],
          t.border_color_overrides ? static_cast<std::int32_t>(t.border_color_overrides->flags) : legacy[1],
          t.border_line_weight_overrides ? static_cast<std::int32_t>(t.border_line_weight_overrides->flags) : legacy[2],
          t.border_visibility_overrides ? static_cast<std::int32_t>(t.border_visibility_overrides->flags) : legacy[3]};
}

WriteResult write_ac_value(DxfTextWriter& w, DxfVersion v, const entities::FieldValue& value, bool with_point_size) {
  const bool r2007 = v >= DxfVersion::AC1021;
  if (r2007) DXF_TRY(w.write_i32(93, static_cast<std::int32_t>(value.format_flags)));
  // Bit 512 is cleared before AC1021, so a plain 512 becomes 0 and takes the integer branch. The
  // switch uses this adjusted type, keeping the value groups consistent with the 90 group just
  // written.
  const std::uint32_t type = r2007 ? value.raw_data_type : (value.raw_data_type & ~512u);
  DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(type)));
  // From AC1021 on, bit 0 of the format flags suppresses the value groups; older releases do not
  // write the flags and so always write the value.
  if (!r2007 || (value.format_flags & 1) == 0) {
    switch (type) {
      case 0:
      case 1: DXF_TRY(w.write_i32(91, to_i32_saturating(value.number))); break;
      case 2: DXF_TRY(w.write_double(140, value.number)); break;
      case 4:
      case 512: DXF_TRY(w.write_string(1, value.text)); break;
      case 8: {
        // The total byte count precedes the pieces. Data longer than kBinaryPiece is spread over
        // several 310 groups, and empty data gives a count of 0 with no 310 group.
        DXF_TRY(w.write_i32(92, wrapping_i32(value.rare().data.size())));
        std::span<const std::uint8_t> rest(value.rare().data);
        while (!rest.empty()) {
          const std::size_t n = std::min(rest.size(), kBinaryPiece);
          DXF_TRY(w.write_binary(310, rest.first(n)));
          rest = rest.subspan(n);
        }
        break;
      }
      case 16:
        // A stored size is kept; zero falls back to 16, the size of two doubles, or to 24 for the
        // three doubles of the next case.
        if (with_point_size) DXF_TRY(w.write_i32(92, value.rare().data_size != 0 ? value.rare().data_size : 16));
        DXF_TRY(w.write_double(11, value.rare().point.x));
        DXF_TRY(w.write_double(21, value.rare().point.y));
        break;
      case 32:
        if (with_point_size) DXF_TRY(w.write_i32(92, value.rare().data_size != 0 ? value.rare().data_size : 24));
        DXF_TRY(w.write_point3(11, value.rare().point));
        break;
      case 64: DXF_TRY(w.write_handle(330, value.rare().handle.value_or(0))); break;
      // An unlisted type writes no value groups, but the unit and format groups below still follow
      // from AC1021 on.
      default: break;
    }
  }
  if (!r2007) return {};
  DXF_TRY(w.write_i32(94, static_cast<std::int32_t>(value.raw_unit_type)));
  DXF_TRY(w.write_string(300, value.rare().format_string));
  if (value.raw_unit_type != 12) DXF_TRY(w.write_string(302, value.value_string));
  return {};
}

WriteResult write_table_cell_value(DxfTextWriter& w, DxfVersion v, const entities::TableCell& cell,
                                   const std::optional<entities::CellRange>& range, bool in_range) {
  DXF_TRY(w.write_i16(171, cell.cell_type));
  DXF_TRY(w.write_i16(172, cell.flags));
  // A cell that heads a range writes 0 and any other cell inside a range writes 1. Outside the
  // ranges the cell's stored merged value is kept.
  DXF_TRY(w.write_i16(173, static_cast<std::int16_t>(range ? 0 : in_range ? 1 : cell.merged)));
  DXF_TRY(w.write_i16(174, cell.autofit));
  if (range) {
    // The group holds 16 bits: a wider range saturates rather than wrapping.
    const auto span16 = [](std::uint64_t n) {
      // For example, 40000 columns are written as 32767, where a plain cast would turn negative.
      return static_cast<std::int16_t>(std::min<std::uint64_t>(n, std::numeric_limits<std::int16_t>::max()));
    };
    DXF_TRY(w.write_i16(175, span16(range->column_count())));
    DXF_TRY(w.write_i16(176, span16(range->row_count())));
  } else {
    DXF_TRY(w.write_i16(175, static_cast<std::int16_t>(cell.column_span)));
    DXF_TRY(w.write_i16(176, static_cast<std::int16_t>(cell.row_span)));
  }
  const bool r2007 = v >= DxfVersion::AC1021;
  if (r2007) {
    DXF_TRY(w.write_i32(91, cell.override_flags));
    DXF_TRY(w.write_i32(92, cell.edge_flags));
  } else {
    DXF_TRY(w.write_i16(177, static_cast<std::int16_t>(cell.override_flags)));
  }
  DXF_TRY(w.write_i16(178, cell.virtual_edge));
  DXF_TRY(w.write_double(145, cell.rotation));
  // Only the first content of a cell is written; later ones in the list do not reach the record.
  const entities::CellContentExtras* first = cell.contents.empty() ? nullptr : &cell.contents.front().rare();
  const bool first_has_value = first != nullptr && cell.contents.front().has_value;
  const bool value_block = r2007 && first_has_value;
  // A block cell never writes a field handle or text pieces, but a value block can still follow it
  // below.
  if (cell.cell_type == 2) {
    DXF_TRY(w.write_double(144, cell.block_scale));
    if (first != nullptr && first->block_handle) DXF_TRY(w.write_handle(340, *first->block_handle));
  } else if (first != nullptr) {
    if (first->field_handle) {
      DXF_TRY(w.write_handle(344, *first->field_handle));
    } else if (!value_block) {
      // Reached only without a field handle and without a value block, so the text is not written
      // twice. The first source that is not empty wins: the content's text, the value's text, then
      // its formatted string, which may itself be empty.
      const std::string& text = !first->text.empty()         ? first->text
                                : !first->value.text.empty() ? first->value.text
                                                             : first->value.value_string;
      DXF_TRY(write_text_pieces(w, text));
    }
  }
  // From release 2007 a cell without content still writes a value block, as the CAD program does:
  // an empty value of the general type (512), the type the drawing itself gives a content left empty.
  if (value_block || (r2007 && first == nullptr)) {
    // Built once and shared by all cells without content, since it is never modified.
    static const entities::FieldValue kEmpty = [] {
      entities::FieldValue e;
      e.raw_data_type = 512;
      e.value_type = 512;
      return e;
    }();
    const entities::FieldValue& value = first != nullptr ? first->value : kEmpty;
    DXF_TRY(w.write_string(301, "CELL_VALUE"));
    if (shows_its_string(value)) {
      // The cell's 302 is the text it shows: a string value stored without its formatted text
      // shows the string itself.
      entities::FieldValue shown = value;
      shown.value_string = value.text;
      DXF_TRY(write_ac_value(w, v, shown, true));
    } else {
      DXF_TRY(write_ac_value(w, v, value, true));
    }
    DXF_TRY(w.write_string(304, "ACVALUE_END"));
  }
  if (first != nullptr && !first->attributes.empty()) {
    DXF_TRY(write_count16(w, 179, first->attributes.size(), "cell attributes"));
    for (const auto& a : first->attributes) {
      DXF_TRY(w.write_handle(331, a.handle));
      DXF_TRY(w.write_string(300, a.text));
    }
  }
  if (cell.style_override) DXF_TRY(write_cell_overrides(w, *cell.style_override));
  return {};
}

WriteResult write_table(DxfSectionWriter& s, const entities::Table& t, Handle owner) {
  DxfTextWriter& w = s.w;
  // Releases 13 and 14 have no table: the CAD program writes it as an insert of the table's block
  // (its drawn cells), without the table's graphics.
  const bool as_insert = before_2000(s.version);
  DXF_TRY(w.write_string(0, as_insert ? "INSERT" : "ACAD_TABLE"));
  // The entity is const, so the graphics are removed from a copy of its common data. Without
  // graphics to drop, the branch below uses the original and avoids the copy.
  if (as_insert && t.common.proxy_graphics()) {
    entities::EntityCommon head = t.common;
    head.proxy_graphics_mut().reset();
    DXF_TRY(write_entity_head(s, head, owner));
  } else {
    DXF_TRY(write_entity_head(s, t.common, owner));
  }
  DXF_TRY(w.write_string(100, "AcDbBlockReference"));
  // The stored name wins over the one looked up by block record handle. When neither is known, the
  // 2 group is omitted.
  if (!t.block_name.empty()) {
    DXF_TRY(w.write_string(2, t.block_name));
  } else if (t.block_record_handle) {
    if (auto it = s.block_record_names.find(*t.block_record_handle); it != s.block_record_names.end())
      DXF_TRY(w.write_string(2, it->second));
  }
  DXF_TRY(w.write_point3(10, t.insertion_point));
  if (as_insert) {
    const bool plan = t.normal.x == 0.0 && t.normal.y == 0.0 && t.normal.z == 1.0;
    const auto& d = t.horizontal_direction;
    if (plan && d.y != 0.0) DXF_TRY(w.write_double(50, std::atan2(d.y, d.x) * kRadToDeg));
    if (!plan) DXF_TRY(w.write_point3(210, t.normal));
    // The insert is complete here; the AcDbTable groups below belong only to releases that have
    // tables.
    return {};
  }
  DXF_TRY(w.write_point3(210, t.normal));
  DXF_TRY(w.write_string(100, "AcDbTable"));
  if (t.style_handle) DXF_TRY(w.write_handle(342, *t.style_handle));
  if (t.block_record_handle) DXF_TRY(w.write_handle(343, *t.block_record_handle));
  DXF_TRY(w.write_byte(280, t.data_version));
  DXF_TRY(w.write_point3(11, t.horizontal_direction));
  DXF_TRY(w.write_i32(90, t.value_flags));
  DXF_TRY(w.write_i32(91, wrapping_i32(t.rows.size())));
  DXF_TRY(w.write_i32(92, wrapping_i32(t.columns.size())));
  // Computed once and used twice: as groups 93 to 96, and as the masks that decide which override
  // groups follow them.
  const auto words = table_override_flags(t);
  for (std::size_t i = 0; i < 4; ++i) DXF_TRY(w.write_i32(93 + static_cast<std::int32_t>(i), words[i]));
  DXF_TRY(write_table_overrides(s, t, words));
  for (const auto& row : t.rows) DXF_TRY(w.write_double(141, row.height));
  for (const auto& col : t.columns) DXF_TRY(w.write_double(142, col.width));
  const std::vector<entities::CellRange> ranges = t.canonical_merged_ranges();
  // The first range (in list order) over each cell, each range marking the cells it covers once:
  // a scan of every range for every cell was quadratic in a table of spanning cells.
  constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  // Running totals of the row lengths, so rows may hold different numbers of cells. Rows of 3, 3
  // and 2 cells give 0, 3, 6, 8, and cell (1, 2) lies at slot 3 + 2 = 5.
  std::vector<std::size_t> row_start(t.rows.size() + 1, 0);
  for (std::size_t r = 0; r < t.rows.size(); ++r) row_start[r + 1] = row_start[r] + t.rows[r].cells.size();
  // Left empty when there are no ranges, which the lookup below tests before indexing.
  std::vector<std::size_t> first_range(ranges.empty() ? 0 : row_start.back(), kNone);
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const auto& range = ranges[i];
    // Both ends of a range are inclusive. The extra bounds clip a range that reaches past the last
    // row or past the end of a short row, so no slot outside the index is touched.
    for (std::uint64_t r = range.top_row; r <= range.bottom_row && r < t.rows.size(); ++r) {
      const std::uint64_t n = t.rows[r].cells.size();
      for (std::uint64_t c = range.left_column; c <= range.right_column && c < n; ++c) {
        std::size_t& slot = first_range[row_start[r] + c];
        // Slots already taken are kept, so where ranges overlap the earlier one in the list owns
        // the cell.
        if (slot == kNone) slot = i;
      }
    }
  }
  for (std::uint64_t r = 0; r < t.rows.size(); ++r) {
    const auto& cells = t.rows[r].cells;
    for (std::uint64_t c = 0; c < cells.size(); ++c) {
      std::optional<entities::CellRange> top_left;
      const std::size_t i = first_range.empty() ? kNone : first_range[row_start[r] + c];
      // Only the corner cell of its owning range passes the range on and so writes its spans. If
      // an earlier range already covers that corner, i names the earlier range and the cell is
      // written as a covered one.
      if (i != kNone && r == ranges[i].top_row && c == ranges[i].left_column) top_left = ranges[i];
      DXF_TRY(write_table_cell_value(w, s.version, cells[c], top_left, i != kNone));
    }
  }
  return {};
}

}  // namespace drevanto::io::dxf::writer
