// Over the shared drawings: the row cell styles of every TABLESTYLE written equal the reference
// DXF's, row by row and group by group, so that rows that trade places show.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/pipeline.hpp"
#include "support/fixtures.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

using StyleGroup = std::pair<int, std::string>;
using StyleRow = std::vector<StyleGroup>;

// The groups of each TABLESTYLE record by its handle text.
std::map<std::string, std::vector<StyleGroup>> table_style_records(const std::string& text) {
  std::map<std::string, std::vector<StyleGroup>> out;
  std::istringstream in(text);
  std::string code, value;
  // Trims the end first, so a line of spaces is already empty when the front is cut, and erasing
  // up to npos then does no harm.
  const auto trim = [](std::string& s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    s.erase(0, s.find_first_not_of(' '));
  };
  // Points into the result map, whose nodes stay in place as records are added. Null outside a
  // TABLESTYLE and until its handle is read, which drops the groups met in between.
  std::vector<StyleGroup>* current = nullptr;
  bool want_handle = false;
  while (std::getline(in, code) && std::getline(in, value)) {
    trim(code);
    trim(value);
    const int c = std::atoi(code.c_str());
    if (c == 0) {
      current = nullptr;
      want_handle = value == "TABLESTYLE";
      continue;
    }
    // Only the first group 5 is the handle; a later one in the same record is kept as an ordinary
    // group.
    if (want_handle && c == 5) {
      current = &out[value];
      want_handle = false;
      continue;
    }
    if (current != nullptr) current->emplace_back(c, value);
  }
  return out;
}

// Tells the groups of a row from those of the record, so that record groups following the last row
// do not end up in it.
bool is_row_code(int c) {
  return c == 7 || c == 140 || c == 170 || c == 62 || c == 283 || c == 90 || c == 91 || c == 1 ||
         (c >= 274 && c <= 279) || (c >= 284 && c <= 289) || (c >= 64 && c <= 69);
}

// The row cell styles: each opens with group 7.
std::vector<StyleRow> table_style_rows(const std::vector<StyleGroup>& groups) {
  std::vector<StyleRow> rows;
  for (const auto& g : groups) {
    // Groups before the first 7 belong to no row. Codes 3, 70, 7, 140, 7, 140 give two rows, each
    // holding a 7 and a 140.
    if (g.first == 7) rows.emplace_back();
    if (!rows.empty() && is_row_code(g.first)) rows.back().push_back(g);
  }
  return rows;
}

// Compares by the kind of value: reals within a tolerance, so "0.18" equals "0.180000"; names and
// texts exactly; the rest as integers, whatever their padding.
bool same_value(const StyleGroup& a, const StyleGroup& b) {
  if (a.first != b.first) return false;
  if (a.first == 140) return std::abs(std::atof(a.second.c_str()) - std::atof(b.second.c_str())) < 1e-9;
  if (a.first == 7 || a.first == 1) return a.second == b.second;
  return std::atoi(a.second.c_str()) == std::atoi(b.second.c_str());
}

TEST(TableStyleFixtures, RowCellStylesMatchTheReference) {
  DREVANTO_REQUIRE_FIXTURES();
  const char* names[] = {"r2000/TS1.dwg",   "r14/Leader.dwg",  "r2000/Leader.dwg", "r2004/Leader.dwg",
                         "r2007/Leader.dwg", "r2010/Leader.dwg", "r2013/Leader.dwg", "r2018/Leader.dwg"};
  std::size_t rows_compared = 0;
  for (const char* name : names) {
    const auto dwg = fixtures_dir() / name;
    const auto ref = reference_dxf(dwg);
    if (!std::filesystem::exists(dwg) || ref.empty()) continue;
    SCOPED_TRACE(name);
    auto read = cli::read_drawing(file_bytes(dwg));
    ASSERT_TRUE(read);
    const cli::FixResult fixes = cli::fix_drawing(read->document, std::nullopt);
    const cli::PreparedDrawing prepared = cli::prepare_drawing(read->document);
    const auto text = cli::write_drawing(prepared, fixes);
    ASSERT_TRUE(text);
    const auto reference_bytes = file_bytes(ref);
    const auto expected = table_style_records(std::string(reference_bytes.begin(), reference_bytes.end()));
    const auto actual = table_style_records(*text);
    // Driven by the reference: a TABLESTYLE that only our file holds is not looked at.
    for (const auto& [handle, groups] : expected) {
      SCOPED_TRACE("TABLESTYLE " + handle);
      const auto it = actual.find(handle);
      ASSERT_NE(it, actual.end());
      const auto want = table_style_rows(groups);
      const auto got = table_style_rows(it->second);
      // Asserted before the loop, which uses one index for both lists.
      ASSERT_EQ(got.size(), want.size());
      for (std::size_t r = 0; r < want.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        // Only the groups the reference writes: older files have no 90, 91 and 1.
        StyleRow kept;
        // The break keeps a group from being added twice when the reference row repeats its code.
        // Ours with 7, 140, 170, 90, 91 against a reference with 7, 140, 170 keeps the first
        // three.
        for (const auto& g : got[r])
          for (const auto& w : want[r])
            if (w.first == g.first) {
              kept.push_back(g);
              break;
            }
        // A group that ours lacks shows here as a shorter row.
        ASSERT_EQ(kept.size(), want[r].size());
        // Compared by position, so two groups in a different order fail as well, through the code
        // check in same_value.
        for (std::size_t i = 0; i < kept.size(); ++i) {
          // The reference of release 2018 writes an unset fill colour as 257, the others as 7.
          if (want[r][i].first == 63) continue;
          EXPECT_TRUE(same_value(kept[i], want[r][i]))
              << "group " << want[r][i].first << ": " << kept[i].second << " against " << want[r][i].second;
        }
        ++rows_compared;
      }
    }
  }
  // Reports a skip instead of a pass when no row was compared.
  if (rows_compared == 0) GTEST_SKIP() << "no drawing with a reference TABLESTYLE found";
}

}  // namespace
}  // namespace drevanto::testing::DREVANTO_TEST_FILE_ID
