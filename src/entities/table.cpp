/*
 * Keeps a table's two descriptions of merged cells in step: the list of ranges, and the spans and
 * merged marks on the cells. canonical_merged_ranges reads both and returns one clipped list
 * without changing the table; apply_merged_ranges stores a list and rewrites the cells from it.
 * Normalizing runs the first and then the second, so the spans are collected before the reset
 * wipes them.
 */
#include "entities/table.hpp"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace drevanto::entities {

namespace {

bool covers_two_cells(const CellRange& r) { return r.bottom_row > r.top_row || r.right_column > r.left_column; }


// j + max(span, 1) - 1, saturating.
std::uint64_t span_end(std::uint64_t start, std::int32_t span) {
  // Spans of 1, 0 or less add nothing; the test also keeps a negative value from turning huge in
  // the cast.
  const std::uint64_t extra = span > 1 ? static_cast<std::uint64_t>(span) - 1 : 0;
  return extra > std::numeric_limits<std::uint64_t>::max() - start ? std::numeric_limits<std::uint64_t>::max()
                                                                   : start + extra;
}

}  // namespace

Table Table::make(const Vector3& insertion_point, std::size_t row_count, std::size_t column_count) {
  Table t;
  t.insertion_point = insertion_point;
  t.rows.reserve(row_count);
  for (std::size_t i = 0; i < row_count; ++i) t.rows.push_back(TableRow::make(column_count));
  t.columns.resize(column_count);
  return t;
}

std::vector<CellRange> Table::canonical_merged_ranges() const {
  std::vector<CellRange> out;
  const std::uint64_t rows_n = rows.size();
  const std::uint64_t cols_n = columns.size();
  if (rows_n == 0 || cols_n == 0) return out;

  // The ranges taken so far, looked up rather than searched: one list scan per range was
  // quadratic in a table whose cells each span two.
  std::unordered_set<CellRange, CellRangeHash> taken;
  taken.reserve(merged_ranges.size());
  for (CellRange r : merged_ranges) {
    if (r.top_row >= rows_n || r.left_column >= cols_n) continue;
    if (r.bottom_row < r.top_row || r.right_column < r.left_column) continue;
    // Clipping comes before the duplicate test, so ranges that differ only outside the grid count
    // as one. The subtraction cannot wrap, as an empty grid has returned already.
    r.bottom_row = std::min(r.bottom_row, rows_n - 1);
    r.right_column = std::min(r.right_column, cols_n - 1);
    if (!covers_two_cells(r) || !taken.insert(r).second) continue;
    out.push_back(r);
  }

  for (std::uint64_t j = 0; j < rows_n; ++j) {
    const auto& cells = rows[j].cells;
    for (std::uint64_t k = 0; k < cells.size() && k < cols_n; ++k) {
      const auto& cell = cells[k];
      if (cell.row_span < 2 && cell.column_span < 2) continue;
      // In a 3-row grid, a cell at row 1 with row_span 5 reaches row min(1 + 4, 2) = 2.
      CellRange r{j, k, std::min(span_end(j, cell.row_span), rows_n - 1),
                  std::min(span_end(k, cell.column_span), cols_n - 1)};
      if (!covers_two_cells(r) || !taken.insert(r).second) continue;
      out.push_back(r);
    }
  }
  return out;
}

void Table::apply_merged_ranges(std::vector<CellRange> ranges) {
  for (auto& row : rows)
    for (auto& cell : row.cells) {
      cell.column_span = 1;
      cell.row_span = 1;
      cell.merged = 0;
    }
  merged_ranges = std::move(ranges);
  const auto clamp_span = [](std::uint64_t n) {
    return static_cast<std::int32_t>(std::min<std::uint64_t>(n, std::numeric_limits<std::int32_t>::max()));
  };
  for (const auto& r : merged_ranges) {
    for (std::uint64_t j = r.top_row; j <= r.bottom_row && j < rows.size(); ++j) {
      auto& cells = rows[j].cells;
      for (std::uint64_t k = r.left_column; k <= r.right_column && k < cells.size(); ++k) cells[k].merged = 1;
    }
    // An inverted range marks nothing above and is kept out here too, since its count of 0 would
    // become a span of 0.
    if (r.top_row < rows.size() && r.left_column < rows[r.top_row].cells.size() && r.bottom_row >= r.top_row &&
        r.right_column >= r.left_column) {
      auto& top_left = rows[r.top_row].cells[r.left_column];
      // The loop above marked this cell too, so the mark is taken back.
      top_left.merged = 0;
      top_left.column_span = clamp_span(r.column_count());
      top_left.row_span = clamp_span(r.row_count());
    }
  }
}

}  // namespace drevanto::entities
