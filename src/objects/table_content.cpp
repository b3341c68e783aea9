/*
 * Compares table formats field by field and reduces a table's merged ranges to those its grid can
 * hold. same_table_format hands the content format and the borders to two local helpers, and all
 * three compare doubles by bit pattern through same_bits. canonical_merged_ranges uses the row and
 * column lists only for their sizes and returns a new list, so the stored ranges stay as they are.
 */
#include "objects/table_content.hpp"

#include <algorithm>
#include <bit>
#include <unordered_set>

namespace drevanto::objects {

namespace {

// A NaN matches a NaN of the same pattern here, which == would deny, so a format that holds one
// still equals its copy.
bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

bool same_content_format(const ContentFormat& a, const ContentFormat& b) {
  return a.override_flags == b.override_flags && a.property_flags == b.property_flags &&
         a.value_data_type == b.value_data_type && a.value_unit_type == b.value_unit_type &&
         a.value_format == b.value_format && same_bits(a.rotation, b.rotation) && same_bits(a.scale, b.scale) &&
         a.alignment == b.alignment && a.color == b.color && a.text_style == b.text_style &&
         a.text_style_name == b.text_style_name && same_bits(a.text_height, b.text_height);
}

bool same_border(const TableBorder& a, const TableBorder& b) {
  return a.override_flags == b.override_flags && a.border_type == b.border_type && a.color == b.color &&
         a.line_weight == b.line_weight && a.line_type == b.line_type && a.invisible == b.invisible &&
         same_bits(a.spacing, b.spacing);
}

// A member added to one of these must be compared above.
static_assert(sizeof(ContentFormat) == 128 && sizeof(TableBorder) == 48 && sizeof(TableFormat) == 440);

}  // namespace

bool same_table_format(const TableFormat& a, const TableFormat& b) {
  // Equal extra_borders sizes are settled here, so the last loop can index both lists by a's size.
  if (a.style_type != b.style_type || a.property_override_flags != b.property_override_flags ||
      a.merge_flags != b.merge_flags || a.background_color != b.background_color || a.fill != b.fill ||
      a.content_layout_flags != b.content_layout_flags || a.margin_override_flags != b.margin_override_flags ||
      a.border_edges != b.border_edges || a.from_cell_override != b.from_cell_override ||
      a.extra_borders.size() != b.extra_borders.size() || !same_content_format(a.content_format, b.content_format))
    return false;
  for (std::size_t i = 0; i < a.margins.size(); ++i)
    if (!same_bits(a.margins[i], b.margins[i])) return false;
  for (std::size_t i = 0; i < a.borders.size(); ++i)
    if (!same_border(a.borders[i], b.borders[i])) return false;
  // Compared position by position: the same borders in another order make a different format.
  for (std::size_t i = 0; i < a.extra_borders.size(); ++i)
    if (a.extra_borders[i].first != b.extra_borders[i].first ||
        !same_border(a.extra_borders[i].second, b.extra_borders[i].second))
      return false;
  return true;
}

std::vector<CellRange> TableContentData::canonical_merged_ranges() const {
  std::vector<CellRange> out;
  const std::uint64_t rows_n = rows.size();
  const std::uint64_t cols_n = columns.size();
  // Also keeps rows_n - 1 and cols_n - 1 below from wrapping around on an empty grid.
  if (rows_n == 0 || cols_n == 0) return out;
  // Looked up rather than searched: a list scan per range was quadratic in the ranges.
  std::unordered_set<CellRange, entities::CellRangeHash> taken;
  taken.reserve(merged_ranges.size());
  for (CellRange r : merged_ranges) {
    // Must precede the clamping, which would turn a range that starts past the grid into an
    // inverted one.
    if (r.top_row >= rows_n || r.left_column >= cols_n) continue;
    if (r.bottom_row < r.top_row || r.right_column < r.left_column) continue;
    // In a grid of 4 rows, a range over rows 2 to 9 becomes rows 2 to 3.
    r.bottom_row = std::min(r.bottom_row, rows_n - 1);
    r.right_column = std::min(r.right_column, cols_n - 1);
    const bool single_cell = r.bottom_row == r.top_row && r.right_column == r.left_column;
    // Tested on the clamped range: rows 3 to 9 of one column shrink to a single cell in 4 rows,
    // and ranges that differ only outside the grid count as duplicates. The first of them keeps
    // its place in the order.
    if (single_cell || !taken.insert(r).second) continue;
    out.push_back(r);
  }
  return out;
}

}  // namespace drevanto::objects
