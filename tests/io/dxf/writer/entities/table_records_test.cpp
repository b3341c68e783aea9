// ACAD_TABLE records: the cell blocks as the CAD program writes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "entities/table.hpp"
#include "geometry_test_support.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

using testing::groups;
using testing::Pairs;
using testing::record_of;

// The groups of the cells: from the first 171 on.
Pairs cell_groups(const entities::Table& t, DxfVersion v) {
  const Pairs all = record_of(t, v);
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i].first == "171") return Pairs(all.begin() + static_cast<std::ptrdiff_t>(i), all.end());
  return {};
}

entities::Table one_row(std::size_t columns) {
  entities::Table t = entities::Table::make({}, 1, columns);
  t.common.handle = 0x60;
  return t;
}

// Every cell carries a value block from release 2007; an empty cell an empty value of the general
// type, as the drawing stores a content left empty.
TEST(TableRecords, EmptyCellsWriteAnEmptyValueBlockFromRelease2007) {
  entities::Table t = one_row(2);
  entities::CellContent text;
  text.has_value = true;
  text.rare_mut().value.raw_data_type = 4;
  text.rare_mut().value.value_type = 4;
  text.rare_mut().value.text = "A";
  text.rare_mut().value.value_string = "A";
  t.rows[0].cells[0].contents = {text};
  const char* head = "171=1 172=0 173=0 174=0 175=1 176=1 91=0 92=0 178=0 145=0.0 ";
  EXPECT_EQ(cell_groups(t, DxfVersion::AC1032),
            groups(std::string(head) + "301=CELL_VALUE 93=0 90=4 1=A 94=0 300= 302=A 304=ACVALUE_END " + head +
                   "301=CELL_VALUE 93=0 90=512 1= 94=0 300= 302= 304=ACVALUE_END"));
  // Before 2007 a cell has no value block: the text cell writes its text, the empty one nothing.
  EXPECT_EQ(cell_groups(t, DxfVersion::AC1018),
            groups("171=1 172=0 173=0 174=0 175=1 176=1 177=0 178=0 145=0.0 1=A "
                   "171=1 172=0 173=0 174=0 175=1 176=1 177=0 178=0 145=0.0"));
}

// A cell's 302 is the text it shows: a string value stored without its formatted text writes its
// string there; a stored formatted text, a format, a value without a typed part and unit type 12
// keep what the value holds.
TEST(TableRecords, AStringValueWithoutFormattedTextShowsItsString) {
  const auto cell_value = [](const entities::FieldValue& value) {
    entities::Table t = one_row(1);
    entities::CellContent content;
    content.has_value = true;
    content.rare_mut().value = value;
    t.rows[0].cells[0].contents = {content};
    return cell_groups(t, DxfVersion::AC1032);
  };
  const char* head = "171=1 172=0 173=0 174=0 175=1 176=1 91=0 92=0 178=0 145=0.0 301=CELL_VALUE ";
  entities::FieldValue v;
  v.raw_data_type = 4;
  v.value_type = 4;
  v.text = "Pump";
  EXPECT_EQ(cell_value(v), groups(std::string(head) + "93=0 90=4 1=Pump 94=0 300= 302=Pump 304=ACVALUE_END"));
  v.raw_data_type = 512;
  EXPECT_EQ(cell_value(v), groups(std::string(head) + "93=0 90=512 1=Pump 94=0 300= 302=Pump 304=ACVALUE_END"));
  v.value_string = "PUMP";
  EXPECT_EQ(cell_value(v), groups(std::string(head) + "93=0 90=512 1=Pump 94=0 300= 302=PUMP 304=ACVALUE_END"));
  v.value_string.clear();
  v.rare_mut().format_string = "%tc1";
  EXPECT_EQ(cell_value(v), groups(std::string(head) + "93=0 90=512 1=Pump 94=0 300=%tc1 302= 304=ACVALUE_END"));
  v.rare_mut().format_string.clear();
  v.raw_unit_type = 12;
  EXPECT_EQ(cell_value(v), groups(std::string(head) + "93=0 90=512 1=Pump 94=12 300= 304=ACVALUE_END"));
  v.raw_unit_type = 0;
  v.format_flags = 1;
  EXPECT_EQ(cell_value(v), groups(std::string(head) + "93=1 90=512 94=0 300= 302= 304=ACVALUE_END"));
}

// Merged ranges reach the cells: the top-left cell carries the range's size, the others inside it
// are marked merged.
TEST(TableRecords, MergedRangesGiveTheTopLeftCellItsSpan) {
  entities::Table t = entities::Table::make({}, 2, 3);
  t.common.handle = 0x60;
  t.merged_ranges = {{0, 0, 0, 2}};
  t.normalize_merged_ranges();
  EXPECT_EQ(t.rows[0].cells[0].column_span, 3);
  EXPECT_EQ(t.rows[0].cells[1].merged, 1);
  const Pairs cells = cell_groups(t, DxfVersion::AC1018);
  std::vector<std::string> spans;
  for (std::size_t i = 0; i < cells.size(); ++i)
    if (cells[i].first == "173") spans.push_back(cells[i].second + "/" + cells[i + 2].second + "x" + cells[i + 3].second);
  EXPECT_EQ(spans, (std::vector<std::string>{"0/3x1", "1/1x1", "1/1x1", "0/1x1", "0/1x1", "0/1x1"}));
}

// A row of cells each spanning two columns holds a merged range per cell: finding each cell's
// range takes time linear in the cells, not cells times ranges.
TEST(TableRecords, CellsOfManyMergedRangesWriteInLinearTime) {
  const auto seconds = [](std::size_t columns) {
    entities::Table t = one_row(columns);
    for (auto& cell : t.rows[0].cells) cell.column_span = 2;
    t.normalize_merged_ranges();
    double best = 1e9;
    for (int run = 0; run < 2; ++run) {
      const auto start = std::chrono::steady_clock::now();
      const Pairs cells = cell_groups(t, DxfVersion::AC1018);
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      EXPECT_EQ(cells.size(), 9 * columns);
    }
    return best;
  };
  const double quarter = seconds(5'000);
  const double whole = seconds(20'000);
  // Four times the cells: a scan of the ranges per cell would take sixteen times as long.
  EXPECT_LT(whole, 8 * quarter + 0.05) << quarter << " s, then " << whole << " s";
}

}  // namespace
}  // namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID
