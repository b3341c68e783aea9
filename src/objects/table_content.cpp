#include "objects/table_content.hpp"

#include <algorithm>

namespace drevanto::objects {

std::vector<CellRange> TableContentData::canonical_merged_ranges() const {
  std::vector<CellRange> out;
  const std::uint64_t rows_n = rows.size();
  const std::uint64_t cols_n = columns.size();
  if (rows_n == 0 || cols_n == 0) return out;
  for (CellRange r : merged_ranges) {
    if (r.top_row >= rows_n || r.left_column >= cols_n) continue;
    if (r.bottom_row < r.top_row || r.right_column < r.left_column) continue;
    r.bottom_row = std::min(r.bottom_row, rows_n - 1);
    r.right_column = std::min(r.right_column, cols_n - 1);
    const bool single_cell = r.bottom_row == r.top_row && r.right_column == r.left_column;
    if (single_cell || std::find(out.begin(), out.end(), r) != out.end()) continue;
    out.push_back(r);
  }
  return out;
}

}  // namespace drevanto::objects
